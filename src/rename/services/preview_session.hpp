#pragma once
// The rename dialog's preview as a computation of its own, which the dialog
// only observes: a request (the files and a snapshot of the rules) gives the
// rows in chunks, in list order, then the prediction of what applying would
// do. A newer request stops the older one between two names.
//
// Threads: one worker per session at most. It holds the session's shared
// state, the files and the rules by value, never the observer; it reaches
// the observer's thread only through `post`, and only while the session
// lives. Every other member is called on the observer's thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_identity.hpp"
#include "rename/core/naming_rules.hpp"
#include "rename/services/photo_dates.hpp"
#include "rename/core/preview_rows.hpp"
#include "rename/core/rename_outcome.hpp"

namespace renaming {

// Whether making a name under `rules` may take long enough (milliseconds per
// name) that the names must not be made on the GUI thread.
bool rules_may_be_slow(const RenameRules& rules);

// The rows of one stretch of the file list.
struct PreviewChunk {
    PreviewRows model;
    // Each file of the stretch as read for these rows, gone ones included:
    // what applying checks before it moves a file.
    std::vector<std::optional<core::FileIdentity>> identities;
    bool last = false;  // no chunk follows: the list is done, or model.error stopped it
};

class PreviewSession {
public:
    // Runs a function on the observer's thread later (never before it returns).
    using Post = std::function<void(std::function<void()>)>;
    struct Progress {
        std::size_t done = 0;  // files whose names are made
        std::size_t total = 0;
    };

    // A worker hands the rows over in chunks of this many files.
    static constexpr std::size_t kChunk = 4096;
    // Fewer files than this are made at once on the calling thread, unless the
    // rules may be slow: a few milliseconds, and the rows are there on return.
    static constexpr std::size_t kInlineBelow = 2048;
    // How long the end of a session waits for its worker to stop.
    static constexpr std::chrono::milliseconds kEndWait{500};

    // `news` is called on the observer's thread (through `post`) when chunks,
    // outcomes or a failure of the latest request have come; progress is
    // there to be read at any time.
    PreviewSession(Post post, std::function<void()> news,
                   std::shared_ptr<PhotoDateCache> photo_dates = std::make_shared<PhotoDateCache>());
    // Stops the worker and waits for it up to kEndWait; one that is still in a
    // name then ends on its own, posting nothing.
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Starts request `number` (nonzero, larger than any before); older ones
    // stop. True when it was made here, at once: its chunks and outcomes are
    // ready on return and no news comes of it.
    bool request(unsigned long number, std::shared_ptr<const std::vector<std::string>> files, RenameRules rules);
    // No request is wanted any more: whatever runs stops at its next name.
    void cancel();

    // The next chunk of request `number`, in list order; none yet (or it is not the latest).
    std::unique_ptr<PreviewChunk> take_chunk(unsigned long number);
    // The prediction for all rows of request `number`, once, after its last
    // chunk; none while it is being made, or when rows are missing.
    std::optional<std::vector<RenameOutcome>> take_outcomes(unsigned long number);
    // Why request `number` could not be made or predicted in full; "" when it could.
    std::string failure(unsigned long number) const;
    Progress progress(unsigned long number) const;

    // Tests: called on the computing thread before each name is made, with
    // the file's index. Set before the request it is meant for.
    void set_name_hook(std::function<void(std::size_t index)> hook);
    // Tests: called on the computing thread before the prediction of a
    // complete request is handed over.
    void set_prediction_hook(std::function<void()> hook);
    // Workers of all sessions that are running now.
    static std::size_t workers_alive();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace renaming
