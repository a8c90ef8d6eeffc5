/*
 * Backs the program's prompter with Qt widgets. Ask maps a Prompt's icon, caption and button set
 * onto a modal QMessageBox, then maps the clicked button back to a PromptAnswer through the
 * kButtonSets table. A text that holds tabs is shown as the HTML tables TabbedTextHtml builds.
 * ChooseFile runs a modal QFileDialog whose filters come from ToQtNameFilters. During both modal
 * waits any override cursor gives way to the arrow, so a WaitCursor scope does not cover the
 * dialog; StartProgress defers to the opener given at construction.
 */
#include "platform/qt_prompter.h"

#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>

namespace pondix {
namespace {

// PromptIcon::None, and any value not listed, falls through to NoIcon.
QMessageBox::Icon ToQtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// One row per PromptButtons value: the Qt buttons shown, the one focused by default, and the
// answer used when exec reports no button of the set.
struct ButtonSet {
    PromptButtons buttons;
    QMessageBox::StandardButtons qt;
    QMessageBox::StandardButton first; // the default button, as on Windows
    PromptAnswer dismissed;            // the answer of a box closed without a button
};

constexpr ButtonSet kButtonSets[] = {
    {PromptButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, PromptAnswer::Ok},
    {PromptButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
     PromptAnswer::Cancel},
    {PromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, PromptAnswer::No},
    {PromptButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
     QMessageBox::Yes, PromptAnswer::Cancel},
    {PromptButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
     PromptAnswer::Cancel},
};

// A linear search over the table; a value not in it gets the Ok-only row, so the box still shows a
// button.
const ButtonSet& ButtonSetOf(PromptButtons buttons) {
    for (const ButtonSet& set : kButtonSets)
        if (set.buttons == buttons)
            return set;
    return kButtonSets[0];
}

// clicked is what QMessageBox::exec returned; any value other than the five listed buttons yields
// the row's dismissed answer, so on a YesNo box it gives No.
PromptAnswer ToAnswer(int clicked, const ButtonSet& set) {
    switch (clicked) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    default:
        return set.dismissed;
    }
}

// Empty, and any value not listed, gives an empty title.
QString CaptionText(PromptCaption caption) {
    switch (caption) {
    case PromptCaption::AppTitle:
        return QString::fromStdString(LoadString(str::kPrompterTitle));
    case PromptCaption::PlatformDefault:
        return QGuiApplication::applicationDisplayName();
    case PromptCaption::Empty:
        break;
    }
    return {};
}

// Pushes the wait cursor for the object's lifetime and pops it in the destructor, so scopes nest;
// copying is deleted so one push is never popped twice.
class QtWaitCursor : public WaitCursorScope {
public:
    QtWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~QtWaitCursor() override { QGuiApplication::restoreOverrideCursor(); }
    QtWaitCursor(const QtWaitCursor&) = delete;
    QtWaitCursor& operator=(const QtWaitCursor&) = delete;
};

// A box asked during a long exchange shows the arrow over itself, not the wait cursor.
class ArrowCursorWhileAsking {
public:
    // active_ records whether an override cursor was set when the object was built; only then is
    // the arrow pushed, and only then popped, which keeps Qt's cursor stack balanced.
    ArrowCursorWhileAsking() : active_(QGuiApplication::overrideCursor() != nullptr) {
        if (active_)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowCursorWhileAsking() {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowCursorWhileAsking(const ArrowCursorWhileAsking&) = delete;
    ArrowCursorWhileAsking& operator=(const ArrowCursorWhileAsking&) = delete;

private:
    bool active_;
};

} // namespace

// Example: "a\t1,5\nb\t22\n\nend" becomes one two-row table with its number cells right-aligned,
// then a paragraph holding a non-breaking space, then a paragraph "end". Cell and line text is
// HTML-escaped.
QString TabbedTextHtml(const std::string& text) {
    // Matches an optional minus, digits and at most one decimal part after a point or comma, with
    // whitespace around; " -3.5 " and "12" match, "1.2.3" and an empty cell do not.
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    QString html;
    bool inTable = false;
    const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\t'))) {
            // A table opens at the first tabbed line of a run and closes at the next untabbed line
            // or at the end of the text.
            if (!inTable)
                html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
            inTable = true;
            html += QStringLiteral("<tr>");
            bool first = true;
            for (const QString& cell : line.split(QLatin1Char('\t'))) {
                // A number stands at the right of its column, a little apart from the one before.
                const bool numeric = number.match(cell).hasMatch();
                html += QStringLiteral("<td%1%2>%3</td>")
                            .arg(numeric ? QStringLiteral(" align=\"right\"") : QString(),
                                 first ? QString() : QStringLiteral(" style=\"padding-left:8px\""),
                                 cell.trimmed().toHtmlEscaped());
                first = false;
            }
            html += QStringLiteral("</tr>");
            continue;
        }
        if (inTable)
            html += QStringLiteral("</table>");
        inTable = false;
        // An empty line becomes &nbsp; so that its paragraph keeps the height of a line.
        html += QStringLiteral("<p style=\"margin:0\">%1</p>")
                    .arg(line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped());
    }
    if (inTable)
        html += QStringLiteral("</table>");
    return html;
}

QtPrompter::QtPrompter(ProgressFactory openProgress) : openProgress_(std::move(openProgress)) {}

PromptAnswer QtPrompter::Ask(const Prompt& prompt) {
    const ButtonSet& set = ButtonSetOf(prompt.buttons);
    // The text is set plainly here and replaced by its HTML form below when it holds a tab.
    QMessageBox box(ToQtIcon(prompt.icon), CaptionText(prompt.caption),
                    QString::fromStdString(prompt.text), set.qt, ToWidget(prompt.owner));
    if (prompt.text.find('\t') != std::string::npos) {
        // Tabs separate the columns of a table, which a proportional font lines up only as rich
        // text.
        box.setTextFormat(Qt::RichText);
        box.setText(TabbedTextHtml(prompt.text));
    } else {
        box.setTextFormat(Qt::PlainText); // the system's texts are plain, '<' included
    }
    // defaultNo has effect only when the set has a No button; otherwise the row's first button
    // stays the default.
    box.setDefaultButton(prompt.defaultNo && (set.qt & QMessageBox::No) ? QMessageBox::No
                                                                        : set.first);
    // Built after the box and before exec, so the arrow shows only during the modal wait and the
    // earlier cursor is back before the answer returns.
    const ArrowCursorWhileAsking arrow;
    return ToAnswer(box.exec(), set);
}

std::unique_ptr<WaitCursorScope> QtPrompter::WaitCursor() {
    return std::make_unique<QtWaitCursor>();
}

// path is written only when true is returned; a cancelled dialog, or one with nothing selected,
// leaves it as it was.
bool QtPrompter::ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) {
    QFileDialog dialog(ToWidget(owner), QString::fromStdString(choice.title));
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = ToQtNameFilters(choice.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!choice.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(choice.defaultExtension));
    // An existing directory becomes the starting folder; any other path is split into a folder and
    // a preselected name, so /tmp/a.orv opens /tmp with a.orv selected.
    if (!choice.initialPath.empty()) {
        const QFileInfo initial(QString::fromStdString(choice.initialPath));
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    const ArrowCursorWhileAsking arrow;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().constFirst().toStdString();
    return true;
}

std::unique_ptr<ProgressDisplay> QtPrompter::StartProgress(OwnerHandle owner,
                                                           const std::string& caption) {
    return openProgress_(owner, caption);
}

// Parts are taken in pairs of description and patterns; an unpaired last part is ignored.
QStringList ToQtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // An empty element ends the list, as "||" does at its end.
        QString description = parts[i].trimmed();
        // "Text|*.txt||" yields one filter: the empty third part ends the loop.
        if (description.isEmpty() || parts[i + 1].trimmed().isEmpty())
            break;
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (!pattern.isEmpty())
                patterns << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
        }
        // A pair whose patterns are all blank is skipped, while later pairs are still read.
        if (patterns.isEmpty())
            continue;
        // The description's own bracket may list the patterns the Windows way; Qt reads its
        // patterns from the last bracket, so that one is written anew.
        if (description.endsWith(u')')) {
            // "Text (*.orv)" is cut to "Text" here and rebuilt below as "Text (*.orv)" from the
            // parsed patterns.
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        filters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

} // namespace pondix
