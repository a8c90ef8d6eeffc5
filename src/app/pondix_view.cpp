/*
 * Shows the watched instruments in a list beside the program's picture and keeps their readings
 * live. The ListRows adapter lets the poller read and write the list's rows without knowing the
 * widget, while the poller and the view share records_, which is indexed by address. A repeating
 * timer starts each poll tick; the tick stops it, and the tick's completion checks the line and
 * starts the timer again, so ticks never overlap. Each menu command that opens a modal dialog or
 * window stops the polling first and restarts it afterwards. Every poll's result also passes
 * through LogPoll, which feeds the live log while that is running.
 */
#include "app/pondix_view.h"

#include "comm/comm_setup_dialog.h"
#include "comm/serial_comm.h"
#include "instrument/instrument_types.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "platform/qt_pictures.h"
#include "resources/string_table.h"
#include "trend/list_log_record.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace pondix {
namespace {

constexpr int kListControlId = 1000;
constexpr int kViewDialogId = 101;
// The titles are string ids, loaded when the view is first set up, and each one pairs with the
// width in pixels at the same index in kColumnWidths.
constexpr int kColumnTitleIds[] = {10050, 10051, 10052};
constexpr int kColumnWidths[] = {90, 60, 80};
// The picture stands 40 pixels right of the list's border.
constexpr QPoint kPictureOffset{40, 25};
// drawPixmap scales the picture to fit this rectangle, whatever the bitmap's own size.
constexpr QSize kPictureSize{242, 127};
constexpr const char* kWindowSection = "Window";
constexpr const char* kListWidthKey = "ListWidth";

// The list control. Its rows are one line high whatever their texts (uniform row heights), so a
// text the polling changes needs only its cell painted again; the tree's own handling would
// measure the row's size hint again for every change to the top row.
class CInstrListWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        // Calls QAbstractItemView's version directly, passing over the tree view's override that
        // would measure rows again.
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    }
};

// The right side of the view: the program's picture, read while the window is built.
class CPicturePane : public QWidget {
public:
    // The picture's reading starts when the pane is built, and the pixmap is taken from it only at
    // the first paint.
    CPicturePane(int bitmapId, QWidget* parent) : QWidget(parent), reading_(bitmapId) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        // The first paint takes the pixmap out of the reading and drops the reading, so every
        // later paint reuses the kept pixmap.
        if (reading_) {
            picture_ = reading_->Take();
            reading_.reset();
        }
        QPainter painter(this);
        // The offset counts from the list's border, the splitter's handle included.
        const auto* splitter = qobject_cast<const QSplitter*>(parentWidget());
        // With a 5-pixel handle the picture is drawn at x 35 inside the pane, which is 40 pixels
        // from the list's border.
        const int handle = splitter != nullptr ? splitter->handleWidth() : 0;
        if (!picture_.isNull())
            painter.drawPixmap(QRect(kPictureOffset - QPoint(handle, 0), kPictureSize), picture_);
    }

private:
    std::optional<PictureBitmapReading> reading_;
    QPixmap picture_;
};
// Both roles are stored on column 0: the address is what a double click opens, and the image
// number is the one that was actually applied.
constexpr int kAddressRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// The icons of the list images by image number: no instrument, ORV, MIV, PEL, other types, ZUN.
constexpr int kImageIconIds[kListImageCount] = {133, 130, 131, 132, 134, 184};
constexpr int kPictureBitmapId = 146;

const char* const kPelNotImplemented = "PEL 3 not implemented yet !!!";

} // namespace

// The list control as the polling sees it.
class CPondixView::ListRows : public InstrListRows {
public:
    ListRows(QTreeWidget& list, const std::array<QIcon, kListImageCount>& icons)
        : list_(list), icons_(icons) {}

    int RowCount() const override { return list_.topLevelItemCount(); }
    int TopRow() const override {
        // Takes the row under the viewport's top-left corner; an empty list gives an invalid index
        // and so row 0.
        const QModelIndex top = list_.indexAt(QPoint(0, 0));
        return top.isValid() ? top.row() : 0;
    }
    int RowsPerPage() const override {
        const int rowHeight = RowHeight();
        // Only whole rows count: a viewport 300 pixels high with 18-pixel rows gives 16, and a row
        // height of 0 gives 0.
        return rowHeight > 0 ? list_.viewport()->height() / rowHeight : 0;
    }
    int AddressOfRow(int row) const override {
        const QTreeWidgetItem* item = list_.topLevelItem(row);
        // A row that does not exist gives address 0.
        return item ? item->data(0, kAddressRole).toInt() : 0;
    }
    std::string Text(int row, int column) const override {
        const QTreeWidgetItem* item = list_.topLevelItem(row);
        return item ? item->text(column).toStdString() : std::string();
    }
    void SetText(int row, int column, const std::string& text) override {
        // Writing to a row that does not exist is silently ignored, and so is setting its image.
        if (QTreeWidgetItem* item = list_.topLevelItem(row))
            item->setText(column, QString::fromStdString(text));
    }
    void SetImage(int row, int image) override {
        if (QTreeWidgetItem* item = list_.topLevelItem(row))
            ApplyImage(*item, image);
    }
    void RemoveAllRows() override { list_.clear(); }
    void AppendRow(int address, int image, const std::string& instrument,
                   const std::string& addressText, const std::string& value) override {
        auto* item = new QTreeWidgetItem;
        item->setText(kColumnInstrument, QString::fromStdString(instrument));
        item->setText(kColumnAddress, QString::fromStdString(addressText));
        item->setText(kColumnValue, QString::fromStdString(value));
        item->setTextAlignment(kColumnInstrument, Qt::AlignLeft | Qt::AlignVCenter);
        item->setTextAlignment(kColumnAddress, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(kColumnValue, Qt::AlignRight | Qt::AlignVCenter);
        // The address is kept as data, so that a double click finds the instrument without parsing
        // the address text.
        item->setData(0, kAddressRole, address);
        ApplyImage(*item, image);
        list_.addTopLevelItem(item);
    }

private:
    int RowHeight() const {
        // Uniform row heights make the first row's drawn height hold for every row.
        if (const QTreeWidgetItem* first = list_.topLevelItem(0)) {
            const int height = list_.visualItemRect(first).height();
            if (height > 0)
                return height;
        }
        // Without a row to measure it estimates instead: a 13-pixel font and 16-pixel icons give
        // 16 + 2 = 18.
        return std::max(list_.fontMetrics().height(), list_.iconSize().height()) + 2;
    }
    void ApplyImage(QTreeWidgetItem& item, int image) {
        // An image number outside the table falls back to kImageNone.
        const int index = image >= 0 && image < kListImageCount ? image : kImageNone;
        item.setIcon(kColumnInstrument, icons_[static_cast<std::size_t>(index)]);
        item.setData(0, kImageRole, index);
    }

    QTreeWidget& list_;
    const std::array<QIcon, kListImageCount>& icons_;
};

CPondixView::CPondixView(CSerialComm& comm, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), comm_(comm), settings_(settings), listLog_(comm.GetPrompter()) {
    SetControlId(this, kViewDialogId);
    // The icons are loaded once here, and ListRows keeps a reference to this array rather than a
    // copy.
    for (int i = 0; i < kListImageCount; ++i)
        icons_[static_cast<std::size_t>(i)] = PictureIcon(kImageIconIds[i]);
    // The list on the left, the picture on the right, the border between them draggable.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    list_ = new CInstrListWidget(splitter_);
    list_->setMinimumWidth(kMinListWidth);
    auto* pane = new CPicturePane(kPictureBitmapId, splitter_);
    // Only the picture's side stretches, so widening the splitter leaves the list at its width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Every drag of the border stores the list's new width at once.
    connect(splitter_, &QSplitter::splitterMoved, this, &CPondixView::SaveLayout);
    (void)pane;
    SetControlId(list_, kListControlId);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    // Uniform heights are what CInstrListWidget's repaint shortcut and RowHeight's first-row
    // measure depend on.
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling a whole item at a time keeps the top row aligned, so TopRow and RowsPerPage count
    // whole rows.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->setIconSize(QSize(16, 16));
    list_->header()->setSectionsClickable(false);
    list_->header()->setSectionsMovable(false);
    list_->header()->setStretchLastSection(false);
    // A double click or Enter on a row opens it.
    connect(list_, &QTreeWidget::itemActivated, this, [this] { OnListDoubleClicked(); });

    // rows_ is made before poller_ because the poller reads and writes the list through it, and it
    // works on the same records_.
    rows_ = std::make_unique<ListRows>(*list_, icons_);
    poller_ = std::make_unique<InstrListPoller>(comm_, records_, *rows_);
    poller_->SetPollObserver([this](int address, ModbusResult result,
                                    const std::uint16_t* registers,
                                    std::chrono::system_clock::time_point polledAt) {
        LogPoll(address, result, registers, polledAt);
    });

    // The timer repeats, but OnPollTimer stops it at every tick, so in practice it fires once per
    // tick.
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &CPondixView::OnPollTimer);
}

CPondixView::~CPondixView() {
    // The timer is stopped first, so that no new tick can start while the tick in flight is
    // cancelled.
    timer_.stop();
    poller_->Cancel();
}

const QIcon& CPondixView::ImageIcon(int image) const {
    // An image number outside the table gives icon 0, the no-instrument icon.
    return icons_[static_cast<std::size_t>(image >= 0 && image < kListImageCount ? image : 0)];
}

void CPondixView::OnInitialUpdate() {
    // The stored width never goes below the minimum: a stored 80 becomes 120.
    listWidth_ =
        std::max(kMinListWidth, settings_.GetInt(kWindowSection, kListWidthKey, kListWidth));
    splitter_->setGeometry(rect());
    // For example, an 800-pixel view with a 255-pixel list gives the picture 545 pixels; a view
    // narrower than the list leaves the picture 1 pixel.
    splitter_->setSizes({listWidth_, std::max(1, width() - listWidth_)});
    QStringList titles;
    for (const int id : kColumnTitleIds)
        titles << QString::fromStdString(LoadString(id));
    list_->setHeaderLabels(titles);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    for (int column = 0; column < 3; ++column) {
        list_->setColumnWidth(column, kColumnWidths[column]);
        list_->headerItem()->setTextAlignment(column, alignments[column] | Qt::AlignVCenter);
    }

    // The order matters: the stored selection fills the records, the list is built from them, and
    // only then does polling begin.
    LoadSelection(settings_, records_);
    RebuildList(*rows_, records_);
    RestartPolling();
}

void CPondixView::StopPolling() {
    timer_.stop();
    poller_->Cancel();
}

void CPondixView::RestartPolling() {
    // Each start counts the full period from now, so the next tick comes 20 ms after the last one
    // ended.
    timer_.start(kPollPeriodMs);
}

void CPondixView::OnPollTimer() {
    // The tick's polls run on the line's thread one after the other; the period counts from the
    // end of the tick.
    timer_.stop();
    // The callback runs only when the tick's polls have all finished, and that is the only place
    // the timer is started again after a tick.
    poller_->Tick([this] {
        NoteLineState();
        RestartPolling();
    });
}

void CPondixView::NoteLineState() {
    const bool gone = comm_.LineGone();
    // The signal is sent only when the line's state has changed, not after every tick.
    if (gone == lineGone_)
        return;
    lineGone_ = gone;
    emit LineGoneChanged(gone);
}

void CPondixView::ResetRecords() {
    // Only addresses from kFirstAddress to kLastAddress are reset, because records_ is indexed
    // directly by address.
    for (int address = kFirstAddress; address <= kLastAddress; ++address)
        records_[static_cast<std::size_t>(address)].Reset();
}

void CPondixView::OnChooseInstruments() {
    if (!dialogs_.chooseInstruments)
        return;
    StopPolling();
    // The dialog edits a copy, so cancelling it leaves the records exactly as they were.
    InstrRecords chosen = records_;
    if (dialogs_.chooseInstruments(this, chosen)) {
        for (int address = kFirstAddress; address <= kLastAddress; ++address) {
            auto& record = records_[static_cast<std::size_t>(address)];
            // Each selected flag becomes 0 or 1, and every record is reset so that an earlier
            // reading is not shown again.
            record.selected = chosen[static_cast<std::size_t>(address)].selected != 0 ? 1 : 0;
            record.Reset();
        }
        poller_->RestartScan();
        StoreSelection(settings_, records_);
        RebuildList(*rows_, records_);
    }
    // Polling starts again whether the dialog ended with OK or with Cancel.
    RestartPolling();
}

void CPondixView::OnCommParameters() {
    StopPolling();
    // Polling stays stopped while the line's parameters may change; on a result of 1 every
    // record's readings are cleared and the list is rebuilt before the polls begin again.
    if (ChangeCommParameters(comm_, this) == 1) {
        ResetRecords();
        RebuildList(*rows_, records_);
    }
    RestartPolling();
}

void CPondixView::OnSelectInstrument() {
    if (!dialogs_.selectAddress)
        return;
    // The address dialog reads the instrument's type: the list stays off the line meanwhile.
    StopPolling();
    int address = 0;
    int typeIndex = 0;
    if (dialogs_.selectAddress(this, address, typeIndex))
        OpenInstrumentWindow(address, typeIndex);
    RestartPolling();
}

void CPondixView::OnSetUpFiles() {
    // The listing of set-up files reads no instrument: the list goes on polling behind it.
    if (dialogs_.setUpFiles)
        dialogs_.setUpFiles(this);
}

void CPondixView::OnCommTester() {
    if (!dialogs_.commTester)
        return;
    StopPolling();
    dialogs_.commTester(this);
    RestartPolling();
}

void CPondixView::OnSoftwareUpgrade() {
    if (!dialogs_.softwareUpgrade)
        return;
    StopPolling();
    dialogs_.softwareUpgrade(this);
    RestartPolling();
}

void CPondixView::OpenInstrumentWindow(int address, int typeIndex) {
    const std::function<void(QWidget*, int, int)>* window = nullptr;
    // A type index of any family not named below returns without opening anything.
    switch (FamilyOf(typeIndex)) {
    case Family::Orv:
        window = &dialogs_.orvWindow;
        break;
    case Family::Miv:
        window = &dialogs_.mivWindow;
        break;
    case Family::Zun:
        window = &dialogs_.zunWindow;
        break;
    case Family::Pel:
        // The message is modal, so polling is stopped until the user closes it.
        StopPolling();
        comm_.GetPrompter().Ask({ToOwnerHandle(this), kPelNotImplemented, PromptIcon::None,
                                 PromptButtons::Ok, PromptCaption::AppTitle});
        RestartPolling();
        return;
    default:
        return;
    }
    // A family whose window has not been wired does nothing when it is opened.
    if (!*window)
        return;
    StopPolling();
    (*window)(this, address, typeIndex);
    RestartPolling();
}

void CPondixView::OnListDoubleClicked() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected row is used, since the list allows just one selection.
    const int address = selected.front()->data(0, kAddressRole).toInt();
    if (address < kFirstAddress || address > kLastAddress)
        return;
    // The type index comes from the record that the polling keeps for that address.
    OpenInstrumentWindow(address, records_[static_cast<std::size_t>(address)].typeIndex);
}

void CPondixView::OnStartListLog() {
    if (listLog_.Running())
        return;
    // The list goes on polling while the file is chosen; the log starts with the next poll.
    if (listLog_.Start(ToOwnerHandle(this), ""))
        emit ListLogChanged(true);
}

void CPondixView::OnStopListLog() {
    if (!listLog_.Running())
        return;
    listLog_.Stop();
    emit ListLogChanged(false);
}

void CPondixView::LogPoll(int address, ModbusResult result, const std::uint16_t* registers,
                          std::chrono::system_clock::time_point polledAt) {
    if (!listLog_.Running())
        return;
    // A poll counts as read only when its result is kModbusOk; any other result goes into the log
    // as a failed read.
    const LiveLogRecord record = ListLogRecord(address, result == kModbusOk, registers, polledAt);
    // A failed write is reported to the frame as the end of the log.
    if (!listLog_.Write(record, ToOwnerHandle(this)))
        emit ListLogChanged(false);
}

void CPondixView::SaveLayout() {
    // Only a shown list has the width the user gave it.
    const QList<int> sizes = splitter_->sizes();
    if (isVisible() && !sizes.isEmpty() && sizes.front() > 0)
        listWidth_ = sizes.front();
    // The width is stored even when the list is hidden, in which case the previous width is kept
    // and stored.
    settings_.SetInt(kWindowSection, kListWidthKey, listWidth_);
}

void CPondixView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splitter lays out its children when it is first shown; the kept width goes in after.
    QTimer::singleShot(0, this, [this] {
        splitter_->setSizes({listWidth_, std::max(1, width() - listWidth_)});
    });
}

void CPondixView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list takes the whole height; widening the window widens the picture's side.
    splitter_->setGeometry(rect());
    // The list keeps its width and the picture takes the rest: resizing to 600 pixels gives 255
    // and 345.
    splitter_->setSizes({listWidth_, std::max(1, event->size().width() - listWidth_)});
}

} // namespace pondix
