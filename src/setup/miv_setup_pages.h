#pragma once
// The eleven pages of the MIV set-up sheet as row tables with their rules, in tab order.
#include "setup/setup_page_rows.h"

#include <span>

namespace pondix {

// General, Calib param, Calibration, Communication, Level supervision, Inputs, Outputs, Analogue
// outputs, Flow rate, Batching, Special menu.
std::span<const SetUpPageDef> MivSetUpPages();

// The rules of the pages.
// General: the operator and set-up codes are never shown; each applies only with its lock on.
void MivGeneralRule(const CSetUpModel& model, const PageContext& context,
                    std::vector<RowView>& rows);
// Calib param: the filter time is entered only for the "Special" filter; the overload limit and
// the zero-tracking rate apply only while their checks are on.
void MivCalibParamRule(const CSetUpModel& model, const PageContext& context,
                       std::vector<RowView>& rows);
// Communication: what applies follows the four ports' modes (COM3 and COM4 only on the I/O bus
// of COM2), and the display and printer rows follow the ports that drive them.
void MivCommRule(const CSetUpModel& model, const PageContext& context, std::vector<RowView>& rows);
// Level supervision: a level's configuration and hysteresis apply only while it is in use.
void MivLevelRule(const CSetUpModel& model, const PageContext& context, std::vector<RowView>& rows);
// Analogue outputs: an output's further rows apply only while it has a source.
void MivAnalogueRule(const CSetUpModel& model, const PageContext& context,
                     std::vector<RowView>& rows);
// Flow rate: the derivation time is entered only without the automatic derivation time.
void MivFlowRateRule(const CSetUpModel& model, const PageContext& context,
                     std::vector<RowView>& rows);
// Batching: an activity that is not used shows no name.
void MivBatchRule(const CSetUpModel& model, const PageContext& context, std::vector<RowView>& rows);

} // namespace pondix
