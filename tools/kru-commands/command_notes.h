// What the writer's guide says of each command keyword: how a line with it is
// written and what it does. The keywords themselves come from the compiler's
// table; a keyword without a note, or a note without its keyword, is an error
// of kru-commands.
#pragma once

#include <vector>

struct CommandNote {
  const char* keyword;  // as in the compiler's table, a trailing blank included
  const char* form;     // the line as a writer writes it
  const char* meaning;
  bool keptForOldScripts = false;  // does nothing by design
};

const std::vector<CommandNote>& CommandNotes();
