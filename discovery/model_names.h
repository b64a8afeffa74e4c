#pragma once

// Model families, the rules that expand a family into full model names, and
// the tests that decide which debug window a device gets.

#include <string>
#include <string_view>
#include <vector>

namespace models {

// The ten family texts, in lookup and expansion order.
const std::vector<std::string>& FamilyList();

// One row of the model rule table: up to four option lists ("PN|MBTCP"), the
// separator put before the option of the same number, and how many are used.
struct ModelRule {
    std::string family;
    std::string option_lists[4];
    std::string separators[4];
    int list_count = 0;
};

const std::vector<ModelRule>& ModelRuleTable();

// Cuts an option list at every "|"; empty pieces are kept, an empty text gives none.
std::vector<std::string> SplitOptionList(std::string_view list);

// Every full name of one rule, the first list varying slowest.
std::vector<std::string> ExpandRule(const ModelRule& rule);

// The sorted list of all full model names, built on the first call.
// Throws std::runtime_error when a family has no rule.
const std::vector<std::string>& GetAllModelNames();

// The first family that is a prefix of the device type; empty when none is.
std::string FindModelFamily(std::string_view device_type);

// The rule's expansion for an exact family, else model + "-a" and model + "-b".
std::vector<std::string> ExpandModelName(const std::string& model);

// Whether the text is one of GetAllModelNames().
bool IsKnownModelName(const std::string& name);

// 1 for VOR_K, 2 for VOR_L, 3 for VORZ, 0 otherwise.
int GetMotorDriverSubModel(std::string_view device_type);
bool IsEncoderModel(std::string_view device_type);
bool IsDigitalIoModel(std::string_view device_type);
bool IsMixedIoModel(std::string_view device_type);

// The numbers of a version text, read as "%d.%d.%d" reads them (blanks
// before a number and a sign allowed), as many as it holds, up to the first
// piece that is no number.
std::vector<long long> VersionNumbers(std::string_view text);
// Whether two version texts hold the same numbers, a number missing from one
// counting as 0: "2.0" equals "2.0.0", "2.0.1" does not.
bool SameFirmwareVersion(std::string_view a, std::string_view b);

// The firmware test of a device that a debug window can open: one of the six
// supported families and firmware "%d.%d.%d" with major <= 1 and minor <= 0
// (numbers that cannot be read count as 0).
bool IsDeviceSupported(std::string_view device_type, std::string_view firmware_version);

}  // namespace models
