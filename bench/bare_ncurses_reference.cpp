// The reference for program start-up: the least a ncursesw program does to
// show a screen (locale, terminal, one line, a key wait).
#include <clocale>

#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  attron(COLOR_PAIR(1));
  mvaddstr(2, 30, "REFERENCE SCREEN");
  attroff(COLOR_PAIR(1));
  refresh();
  getch();
  endwin();
  return 0;
}
