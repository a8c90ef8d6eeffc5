/*
 * Builds the ZUN 3 set-up sheet by handing the shared sheet a new CZunSetup on the same link,
 * together with the ZUN pages, caption and instrument type.
 */
#include "setup/zun_setup_sheet.h"

#include "instrument/instrument_types.h"
#include "resources/string_ids.h"
#include "setup/zun_setup.h"
#include "setup/zun_setup_pages.h"

namespace pondix {
CZunSetUpPropSheet::CZunSetUpPropSheet(CSerialComm& comm, int address, bool edit, QWidget* parent)
    : CSetUpPropSheet(comm, std::make_unique<CZunSetup>(comm), ZunSetUpPages(),
                      str::kZunSetUpCaption, kTypeZun3, address, edit, parent) {}

} // namespace pondix
