// The program-wide state every program of the family carries: the machine,
// the screen, the numbered files, the key table, the key definitions, the
// configuration, the message area, the key reader, the keyed-file request
// state and the field editor's switches. One Program per run; a restart of
// the running program builds a fresh one.
#pragma once

#include <functional>
#include <string>

#include "framework/config.h"
#include "framework/field_editor.h"
#include "framework/kbread.h"
#include "framework/key_definitions.h"
#include "framework/key_table.h"
#include "framework/keyed_request.h"
#include "framework/messages.h"
#include "framework/program_traits.h"
#include "framework/screen.h"
#include "framework/tkam3.h"
#include "platform/chain_file.h"
#include "platform/file_table.h"
#include "platform/machine.h"

namespace framework {

struct Program {
  explicit Program(platform::Machine& m)
      : machine(m), screen(m.video), tkam3(m.engine), keyed(m.engine), reader(m, screen, [this] {
          close_all_files();
        }) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Machine& machine;
  Screen screen;
  std::string identity;  // the program's name (ProgramTraits::identity)
  platform::FileTable files;
  Tkam3 tkam3;
  KeyedRequest keyed;
  KeyReader reader;
  KeyTable keys;
  KeyDefinitions key_definitions;
  Config config;
  MessageArea messages;
  FieldEditorState editor;
  // The chain area handed over by the previous program and on to the next
  // (chain indicator, stage hand-over values, hand-off values, channels).
  platform::ChainArea chain;

  // The last run-time error the trap caught (error code 0 = none yet).
  int error_code = 0;
  double error_line = 0;
  // The exit status the exit path ends the run to the operating system with
  // when no after_exit takes over: kFailureStatus once the fatal stop or the
  // run-time error trap has been reached, else 0.
  int exit_status = 0;

  // The program the previous run could not start in place of this one
  // (error 0 = none): the main menu reports it when it is entered.
  FailedStart failed_start;

  // Where the program goes once the exit path has closed every file
  // (ProgramTraits::after_exit). It ends the run by raising ProgramEnd.
  // Unset: the run ends to the operating system.
  std::function<void(Program&)> after_exit;

  // The program's own clean-up on the exit path (ProgramTraits::clean_up).
  std::function<void()> clean_up;

  // Run by the fatal stop before its exit path, so that work in progress is
  // put back before the program goes on to the main menu (the painter
  // restores a report being edited). Unset: nothing.
  std::function<void(Program&)> abnormal_end;

  // A program that takes keyed-file errors over
  // (ProgramTraits::takes_keyed_errors_over) receives the text
  // "ISAM ERROR - " + status text + " IN PROGRAM " + identity here in place
  // of the message and the fatal stop, and the request then counts as not
  // found. Unset: the text is shown and the fatal stop follows.
  bool takes_keyed_errors_over = false;
  std::function<void(Program&, const std::string&)> keyed_error_handler;

  // Closes every numbered file and every keyed channel.
  void close_all_files() {
    files.close_all();
    tkam3.KEYCLOSEALL();
  }
};

}  // namespace framework
