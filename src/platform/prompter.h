#pragma once
// Every message box and question of the system goes through the prompter, together with the wait
// cursor, the choice of a file and the progress display.
#include "platform/owner.h"

#include <memory>
#include <string>

namespace pondix {

enum class PromptIcon { None, Error, Warning, Question, Information };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };
// Which caption the box carries: the application title ("Pondix"), the platform's default caption
// (boxes raised with a bare window handle), or none at all.
enum class PromptCaption { AppTitle, PlatformDefault, Empty };

struct Prompt {
    OwnerHandle owner = kNoOwner;
    std::string text;
    PromptIcon icon = PromptIcon::Error;
    PromptButtons buttons = PromptButtons::Ok;
    PromptCaption caption = PromptCaption::PlatformDefault;
    // A question whose safe answer is No has No as its default button.
    bool defaultNo = false;
};

struct FileChoice {
    bool save = false;            // save dialog, else open dialog
    std::string title;            // empty: the platform's
    std::string filter;           // "ORV set-up files (*.orv)|*.orv|All files (*.*)|*.*"
    std::string defaultExtension; // without the point
    std::string initialPath;      // folder or file proposed
};

// A running progress display; it closes when the object goes.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetStatus(const std::string& text) = 0;
};

// Shows the wait cursor while it lives.
class WaitCursorScope {
public:
    virtual ~WaitCursorScope() = default;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer Ask(const Prompt& prompt) = 0;
    virtual std::unique_ptr<WaitCursorScope> WaitCursor() = 0;
    // False when the user cancelled; otherwise the chosen path.
    virtual bool ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) = 0;
    virtual std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle owner,
                                                           const std::string& caption) = 0;

    // An error box with an OK button.
    void ShowError(OwnerHandle owner, const std::string& text,
                   PromptCaption caption = PromptCaption::PlatformDefault) {
        Ask({owner, text, PromptIcon::Error, PromptButtons::Ok, caption});
    }
};

} // namespace pondix
