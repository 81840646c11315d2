// The script compiler: Shift-JIS ".S" sources into the compiled container, and
// the make step that writes the compiled files. One compiler, plain globals; the
// compile buffer is shared with the condition texts compiled during play.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::script {

inline constexpr int kMaxCompileLabels = 256;
inline constexpr int kMaxCompileBlockDepth = 10;
inline constexpr int kMaxPendingTargets = 100;
inline constexpr int kMaxRecordLength = 255;

inline platform::StringList gCompileStrings;
inline platform::StringList gCompileLabelNames;
inline int32_t gCompileLabelOffsets[kMaxCompileLabels];
// How many lines the source last compiled has (its compiled file's line count).
inline int gCompileSourceLineCount = 0;
// The "_DEF" defines (loaded once per run) and the "#" defines of the current source.
inline platform::StringList gDefNames, gDefValues;
inline platform::StringList gDefineNames, gDefineValues;
inline int32_t gCompileBlockDepth = 0;
inline int32_t gCompileBlockStarts[kMaxCompileBlockDepth];
inline int32_t gCompileLoopStarts[kMaxCompileBlockDepth];
inline int32_t gCompileBlockKinds[kMaxCompileBlockDepth];
// Choice-table slots still waiting for the code offset of their target line.
inline int32_t gPendingTargetLines[kMaxPendingTargets];
inline int32_t gPendingTargetPositions[kMaxPendingTargets];
inline int32_t gPendingTargetCount = 0;
// 0 none; 1 the previous line was text that owes a page wait; 2 the wait was just inserted.
inline int32_t gTextPending = 0;
inline int32_t gCompileLine = 0;
inline std::string gCompilingScriptName;

// The command keywords in match order, "EOC" last (the end of the table, never a keyword).
inline platform::StringList gCommandKeywords;

// Sources are found through resources::gSourceScriptNames and
// gSourceScriptPaths (the name and path of each source), which the engine never
// fills; whoever drives the make step does.

// Compiles the named script into the compile buffer, string table and label
// tables. 0 when compiled (compile errors do not change that), 1 when the name
// is not in the source table.
int CompileScriptSource(std::string_view name);

// Appends the record of one "*" or "@" command line (defines applied, leading
// blanks removed) to the compile buffer; the caller has written the record head.
void CompileCommandLine(std::string_view line);

// A variable operand ("V12", "S6", a plain constant "5") as its 16-bit address.
uint16_t EncodeVariableOperand(std::string_view text);

// Appends the string index of the upper-cased text (0xFFFF for an empty text).
void EmitStringOperand(std::string_view text);

// The one-byte transition operand: durations above 128 in hundreds of milliseconds.
uint8_t TransitionByte(int32_t value);

void BuildKeywordTable();
void FreeKeywordTable();
// The opcode that the keyword at `index` of gCommandKeywords writes; -1 past the
// last keyword and for CJMP, which writes no record of its own.
int CommandKeywordOpcode(int index);

// Writes the compiled file of the named script. Mode 0 writes the buffers as
// they are, 1 compiles and writes only when the source is newer than its
// compiled file (equal times count as newer), 2 always. 0 when written; 1 when
// not (a name missing from the source table, an up-to-date compiled file, a
// source that cannot be read); 2 when the compiled file could not be written,
// which ends the make step. The file is replaced atomically; a tool that makes
// many files may leave syncing them to the system (Unsynced). `written`, when
// given, receives the bytes of a file written.
int MakeCompiledScript(std::string_view name, int mode,
                       platform::Durability durability = platform::Durability::Synced,
                       std::vector<uint8_t>* written = nullptr);
// MakeCompiledScript's first half, for a tool that writes the files itself (the
// make step writes while it compiles the next script): 0 with the compiled
// file's bytes in `bytes` and its path in `path`, 1 when there is nothing to
// write (as above).
int MakeCompiledScriptBytes(std::string_view name, int mode, std::vector<uint8_t>* bytes, std::string* path);

// The maintenance command's entry into the make step; play never runs the make step.
void RunMaintenanceTool(int value);

// The compiled file's path: the source path without its last character, plus "CMP".
std::string CompiledScriptPath(std::string_view sourcePath);

// A text file's lines as the engine's string list reads them: split at CR LF,
// LF or CR, no empty line after a final line end, a NUL ends the text.
std::vector<std::string> SplitSourceLines(std::string_view text);
// The same lines as views into `text`.
std::vector<std::string_view> SourceLineViews(std::string_view text);
// The same into `lines`, whose room is used again.
void SourceLineViewsInto(std::string_view text, std::vector<std::string_view>& lines);
// The number of lines SplitSourceLines gives, without making them.
int CountSourceLines(std::string_view text);

// Forgets what a run of the compiler keeps (the "_DEF" defines, the compile
// buffer's contents), as a fresh start of the make step would.
void ResetCompilerRun();

KORU_FRESH_STATE(Compiler, gCompileStrings, gCompileLabelNames, gCompileLabelOffsets, gCompileSourceLineCount,
    gDefValues, gDefineValues, gCompileBlockDepth, gCompileBlockStarts, gCompileLoopStarts, gCompileBlockKinds,
    gPendingTargetLines, gPendingTargetPositions, gPendingTargetCount, gTextPending, gCompileLine, gCompilingScriptName,
    gCommandKeywords, gDefNames, gDefineNames);

}  // namespace koru::script
