#pragma once
// A prompter for tests: records every message, answers questions from a script, and fails the
// test on a question it was not told to expect.
#include "platform/prompter.h"

#include <deque>
#include <string>
#include <vector>

namespace pondix::test {

class ScriptedPrompter : public Prompter {
public:
    ~ScriptedPrompter() override;

    // The next question (any prompt whose buttons are not a lone OK) gets this answer.
    void ExpectQuestion(PromptAnswer answer) { answers_.push_back(answer); }
    // The next file choice returns this path; an empty path cancels.
    void ExpectFileChoice(const std::string& path) { files_.push_back(path); }

    PromptAnswer Ask(const Prompt& prompt) override;
    std::unique_ptr<WaitCursorScope> WaitCursor() override;
    bool ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) override;
    std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle owner,
                                                   const std::string& caption) override;

    const std::vector<Prompt>& Prompts() const { return prompts_; }
    std::vector<std::string> Texts() const;
    void Clear() { prompts_.clear(); }
    int WaitCursorsShown() const { return waitCursors_; }
    bool WaitCursorActive() const { return activeWaitCursors_ > 0; }
    const std::vector<FileChoice>& FileChoices() const { return fileChoices_; }
    // Every position and status text the progress displays were given, in order.
    const std::vector<std::string>& ProgressLog() const { return progressLog_; }
    int UnansweredQuestions() const { return static_cast<int>(answers_.size()); }

private:
    friend class ScriptedWaitCursor;
    friend class ScriptedProgress;
    std::deque<PromptAnswer> answers_;
    std::deque<std::string> files_;
    std::vector<Prompt> prompts_;
    std::vector<FileChoice> fileChoices_;
    std::vector<std::string> progressLog_;
    int waitCursors_ = 0;
    int activeWaitCursors_ = 0;
};

} // namespace pondix::test
