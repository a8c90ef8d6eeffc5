#include "setup/orv_setup_sheet.h"

#include "setup/orv_setup.h"
#include "setup/orv_setup_pages.h"

namespace pondix {
namespace {
constexpr int kOrvCaptionId = 108;
} // namespace

COrvSetUpPropSheet::COrvSetUpPropSheet(CSerialComm& comm, int typeIndex, int address, bool edit,
                                       QWidget* parent)
    : CSetUpPropSheet(comm, std::make_unique<COrvSetup>(comm), OrvSetUpPages(), kOrvCaptionId,
                      typeIndex, address, edit, parent) {}

} // namespace pondix
