#pragma once
// The seven pages of the ORV set-up sheet as row tables with their rules, in tab order.
#include "setup/setup_page_rows.h"

#include <span>

namespace pondix {

// Level supervision, General, Analogue output, Communication, Calibration, Diagnostics, Special
// menu.
std::span<const SetUpPageDef> OrvSetUpPages();
inline constexpr int kOrvSpecialPageDialog = 115;

// The rules of the ORV's pages (General and Communication over the rules shared with the ZUN).
void OrvLevelRule(const CSetUpModel& model, const PageContext& context, std::vector<RowView>& rows);
void OrvGeneralRule(const CSetUpModel& model, const PageContext& context,
                    std::vector<RowView>& rows);
void OrvCommRule(const CSetUpModel& model, const PageContext& context, std::vector<RowView>& rows);
void OrvAnalogueRule(const CSetUpModel& model, const PageContext& context,
                     std::vector<RowView>& rows);

} // namespace pondix
