/*
 * Helpers run poppler's pdfinfo and pdftotext on a PDF and parse what they print. RunTool runs one
 * program and returns its standard output as text. The page count, the page text and the per-word
 * boxes each come from one such run. A failed run does not throw: its bracketed message takes the
 * place of the output, so the page count becomes -1, the word list comes back empty, or the
 * message itself is returned as the page's text.
 */
#pragma once
// What a printed PDF holds, read back with poppler's command-line tools.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace pondix::test {

inline QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The wait lasts up to 60 seconds. A timeout, a program that never starts, or a nonzero exit
    // all return a message such as "<pdfinfo failed: ...>" with the tool's standard error in it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPageCount(const QString& pdf) {
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    // The result is -1 when the output has no "Pages:" line, as after a failed run.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of one page (from 1); with layout, laid out in columns as printed.
inline QString PdfPageText(const QString& pdf, int page, bool layout = false) {
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    // "-" makes pdftotext write to standard output, which RunTool captures; -f and -l set to the
    // same number limit it to that one page.
    args << pdf << QStringLiteral("-");
    return RunTool(QStringLiteral("pdftotext"), args);
}

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the top left corner of the page
};

inline std::vector<PdfWord> PdfPageWords(const QString& pdf, int page) {
    const QString html =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                 QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // Matches each <word> element of the -bbox output. Captures 1 to 4 are the box coordinates and
    // capture 5 is the word's text, kept exactly as written in the markup.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

} // namespace pondix::test
