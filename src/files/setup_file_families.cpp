/*
 * Keeps one row per instrument family for set-up files and finds a row by its type index. The
 * table is a function-local static built on first use, so the pointers FindSetUpFileFamily returns
 * stay valid for the rest of the run. A row's makeModel creates that family's model on the serial
 * link; the PEL 3 row has none and no comm slots.
 */
#include "files/setup_file_families.h"

#include "instrument/instrument_types.h"
#include "setup/miv_setup.h"
#include "setup/orv_setup.h"
#include "setup/zun_setup.h"

namespace pondix {
namespace {

// Each instantiation is a plain function, which is what the table's makeModel pointer needs.
template <class Model> std::unique_ptr<CSetUpModel> Make(CSerialComm& comm) {
    return std::make_unique<Model>(comm);
}

const std::vector<int> kOrvCommSlots = {orv_slot::kSerialPortMode, orv_slot::kBaudRate,
                                        orv_slot::kDataFormat, orv_slot::kInstrumentAddress};
// The MIV's address and its four ports' mode, baud rate and data format.
const std::vector<int> kMivCommSlots = {
    miv_slot::kInstrumentAddress, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 70};
// The ZUN list holds the ORV's four slots plus a Profibus address.
const std::vector<int> kZunCommSlots = {zun_slot::kSerialPortMode, zun_slot::kBaudRate,
                                        zun_slot::kDataFormat, zun_slot::kInstrumentAddress,
                                        zun_slot::kProfibusAddress};

// Captions 10500-10504 and 10550-10554; refusals 10669-10676 and 10631-10635; question 10697.
const std::vector<SetUpFileFamily>& Families() {
    // Only the ORV 5P row accepts another type's file, an ORV 3 file after question 10697, and
    // only it names a not-used slot, its display contrast. The ORV rows do not check a restore,
    // and only the MIV row backs up the batch group and text parameters.
    static const std::vector<SetUpFileFamily> families = {
        {kTypeOrv3, 10500, 10550, 10670, 10631, 0, 0, false, false, -1, kOrvCommSlots,
         &Make<COrvSetup>},
        {kTypeOrv5P, 10504, 10554, 10676, 10635, kTypeOrv3, 10697, false, false,
         orv_slot::kDisplayContrast, kOrvCommSlots, &Make<COrvSetup>},
        {kTypeMiv3, 10501, 10551, 10671, 10632, 0, 0, true, true, -1, kMivCommSlots,
         &Make<CMivSetup>},
        {kTypeZun3, 10503, 10553, 10669, 10634, 0, 0, true, false, -1, kZunCommSlots,
         &Make<CZunSetup>},
        {kTypePel3, 10502, 10552, 10672, 10633, 0, 0, true, false, -1, {}, nullptr},
    };
    return families;
}

} // namespace

// A linear search over the rows; the first row with this index is returned.
const SetUpFileFamily* FindSetUpFileFamily(int typeIndex) {
    for (const SetUpFileFamily& family : Families()) {
        if (family.typeIndex == typeIndex)
            return &family;
    }
    return nullptr;
}

} // namespace pondix
