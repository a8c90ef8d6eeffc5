#pragma once
// Pictures of the dialogs as the tests leave them, to look at: with PONDIX_SCREENSHOTS set to a
// folder, Screenshot saves the window of the widget there as NAME.png; without it, nothing.
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>

namespace pondix::test {

inline void Screenshot(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("PONDIX_SCREENSHOTS");
    if (folder.isEmpty() || widget == nullptr)
        return;
    QDir().mkpath(folder);
    widget->window()->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
}

// A picture the program wrote, kept beside the screenshots as NAME.png.
inline void KeepPicture(const QString& path, const char* name) {
    const QString folder = qEnvironmentVariable("PONDIX_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString kept = QDir(folder).filePath(QString::fromLatin1(name) + ".png");
    QFile::remove(kept);
    QFile::copy(path, kept);
}

} // namespace pondix::test
