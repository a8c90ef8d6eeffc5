#pragma once
// The eight pages of the ZUN set-up sheet as row tables with their rules, in tab order.
#include "setup/setup_page_rows.h"

#include <span>

namespace pondix {

// Supervision, General, Analogue output, Communication, Profibus, Calibration, Diagnostics,
// Special menu.
std::span<const SetUpPageDef> ZunSetUpPages();

// The rules of the ZUN's pages (General and Communication over the rules shared with the ORV).
void ZunGeneralRule(const CSetUpModel& model, const PageContext& context,
                    std::vector<RowView>& rows);
void ZunCommRule(const CSetUpModel& model, const PageContext& context, std::vector<RowView>& rows);
void ZunSupervisionRule(const CSetUpModel& model, const PageContext& context,
                        std::vector<RowView>& rows);
void ZunAnalogueRule(const CSetUpModel& model, const PageContext& context,
                     std::vector<RowView>& rows);

} // namespace pondix
