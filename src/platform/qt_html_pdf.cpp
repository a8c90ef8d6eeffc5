/*
 * Lays out HTML on A4 pages with 12 mm margins and writes it as a PDF, judging success by the file
 * left on disk.
 */
#include "platform/qt_html_pdf.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace pondix {

bool WriteHtmlAsPdf(const std::string& html, const std::string& path) {
    const QString file = QString::fromStdString(path);
    {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setCreator(QStringLiteral("Pondix"));
        QTextDocument document;
        document.setHtml(QString::fromStdString(html));
        document.print(&writer);
    }
    // The writer's scope has ended, which finishes the file; a missing or empty file means
    // failure.
    const QFileInfo written(file);
    return written.exists() && written.size() > 0;
}

} // namespace pondix
