/*
 * Answers a program's prompts for tests from queued answers and file paths, recording every
 * prompt, file choice and progress call so a test can check them afterwards. Wait cursors and
 * progress displays are small objects that hold a reference to the prompter and write into its
 * counters and progress log, so they must not outlive it. The destructor fails the test if queued
 * answers were never used.
 */
#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace pondix::test {

class ScriptedWaitCursor : public WaitCursorScope {
public:
    explicit ScriptedWaitCursor(ScriptedPrompter& p) : p_(p) {
        ++p_.waitCursors_;
        ++p_.activeWaitCursors_;
    }
    // Only the active count drops, so WaitCursorsShown keeps counting every cursor ever made while
    // WaitCursorActive tracks only those still alive.
    ~ScriptedWaitCursor() override { --p_.activeWaitCursors_; }

private:
    ScriptedPrompter& p_;
};

class ScriptedProgress : public ProgressDisplay {
public:
    explicit ScriptedProgress(ScriptedPrompter& p) : p_(p) {}
    void SetRange(int lower, int upper) override {
        p_.progressLog_.push_back("range " + std::to_string(lower) + "-" + std::to_string(upper));
    }
    void SetPos(int pos) override { p_.progressLog_.push_back("pos " + std::to_string(pos)); }
    void SetStatus(const std::string& text) override {
        p_.progressLog_.push_back("status " + text);
    }

private:
    ScriptedPrompter& p_;
};

ScriptedPrompter::~ScriptedPrompter() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) never asked for";
}

PromptAnswer ScriptedPrompter::Ask(const Prompt& prompt) {
    prompts_.push_back(prompt);
    // Lone-OK messages are answered without using up a scripted answer.
    if (prompt.buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << prompt.text;
        // Without a scripted answer the test fails; the reply is No where the buttons offer it,
        // otherwise Cancel.
        switch (prompt.buttons) {
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::No;
        default:
            return PromptAnswer::Cancel;
        }
    }
    const PromptAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::unique_ptr<WaitCursorScope> ScriptedPrompter::WaitCursor() {
    return std::make_unique<ScriptedWaitCursor>(*this);
}

bool ScriptedPrompter::ChooseFile(OwnerHandle, const FileChoice& choice, std::string& path) {
    fileChoices_.push_back(choice);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file choice: " << choice.title;
        return false;
    }
    path = files_.front();
    files_.pop_front();
    return !path.empty();
}

std::unique_ptr<ProgressDisplay> ScriptedPrompter::StartProgress(OwnerHandle,
                                                                 const std::string& caption) {
    progressLog_.push_back("start " + caption);
    return std::make_unique<ScriptedProgress>(*this);
}

std::vector<std::string> ScriptedPrompter::Texts() const {
    std::vector<std::string> texts;
    for (const auto& p : prompts_)
        texts.push_back(p.text);
    return texts;
}

} // namespace pondix::test
