#pragma once
// Where the update checker finds its server and how long it waits on it.
// The defaults are the released program's; the tests point the checker at a
// server of their own and shorten the waits they sit through.
#include <chrono>
#include <string>

namespace update {

struct CheckerSettings {
    // The version record and the release archives live under it.
    std::string base_url = FILORA_UPDATE_BASE_URL;
    // A CA file to trust instead of the system's store. Empty: the system's store.
    std::string ca_file;
    // The fetch of the version record fails when nothing arrives for this long.
    std::chrono::milliseconds check_stall{10000};
    // A download fails when nothing arrives for this long: a server silent
    // for a minute is taken as gone rather than waited on for ever.
    std::chrono::milliseconds transfer_stall{60000};
    // How long the checker, as it goes, waits for its workers to end. Each of
    // their waits gives up within about a second once told to stop; the
    // bound only guards against a name lookup that does not.
    std::chrono::milliseconds workers_end_wait{12000};
};

}  // namespace update
