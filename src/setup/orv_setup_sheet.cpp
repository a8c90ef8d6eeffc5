/*
 * Builds the ORV sheet by giving the shared property sheet a new COrvSetup model, the seven ORV
 * pages and the ORV caption.
 */
#include "setup/orv_setup_sheet.h"

#include "resources/string_ids.h"
#include "setup/orv_setup.h"
#include "setup/orv_setup_pages.h"

namespace pondix {
COrvSetUpPropSheet::COrvSetUpPropSheet(CSerialComm& comm, int typeIndex, int address, bool edit,
                                       QWidget* parent)
    : CSetUpPropSheet(comm, std::make_unique<COrvSetup>(comm), OrvSetUpPages(),
                      str::kOrvSetUpCaption, typeIndex, address, edit, parent) {}

} // namespace pondix
