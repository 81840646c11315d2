// Temporaries that an earlier make step could not remove (one killed outright,
// or a machine that went down), removed by the next run. Their naming: a
// compiled file's temporary "NAME.CMP.<16 hex digits>.tmp" beside a source
// "NAME.S" of the run, and the archive's "kr_scr.kru.<16 hex digits>.tmp"
// (of the archive the run writes) in the output folder; regular files only,
// looked at and removed without following a link.
//
// Two make steps may run in one folder at once, and one must not remove what
// the other is still writing. Each run holds a shared lock on the folders it
// writes into for as long as it (or any worker of it) lives, and removes
// leftovers only where it can first hold the lock alone: then no other run is
// there. A lock on the folder itself leaves no file behind, and the system
// lets it go however the run ends.
#pragma once

#include <string>
#include <vector>

namespace koru::make_step {

// Claims `sourceFolder` (where the compiled files named `compiledNames` go)
// and `outputFolder` (where `archiveName` goes) for this run, removing the
// leftovers of those names from each folder no other run holds. A folder that
// cannot be opened or locked is left as it is.
void ClaimFolders(const std::string& sourceFolder, const std::vector<std::string>& compiledNames,
                  const std::string& outputFolder, const std::string& archiveName);

}  // namespace koru::make_step
