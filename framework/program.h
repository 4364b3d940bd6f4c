// The program-wide state every program of the family carries: the machine,
// the screen, the numbered files, the key table, the key definitions, the
// configuration, the message area, the key reader, the keyed-file request
// state and the field editor's switches. One Program per run.
#pragma once

#include <string>

#include "framework/config.h"
#include "framework/field_editor.h"
#include "framework/kbread.h"
#include "framework/key_definitions.h"
#include "framework/key_table.h"
#include "framework/keyed_request.h"
#include "framework/messages.h"
#include "framework/screen.h"
#include "framework/tkam3.h"
#include "platform/file_table.h"
#include "platform/machine.h"

namespace framework {

struct Program {
  explicit Program(platform::Machine& m)
      : machine(m), screen(m.video), tkam3(m.engine), keyed(m.engine),
        reader(m, screen, [this] { close_all_files(); }) {}

  platform::Machine& machine;
  Screen screen;
  std::string identity;  // VESKAR, VOLTRA3, VANDOR
  platform::FileTable files;
  Tkam3 tkam3;
  KeyedRequest keyed;
  KeyReader reader;
  KeyTable keys;
  KeyDefinitions key_definitions;
  Config config;
  MessageArea messages;
  FieldEditorState editor;

  // Closes every numbered file and every keyed channel.
  void close_all_files() {
    files.close_all();
    tkam3.KEYCLOSEALL();
  }
};

}  // namespace framework
