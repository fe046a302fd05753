#pragma once
// The agent's own details, answered by "GetAgentInfo".
#include <string>

#include "platform/automation/values.h"

namespace halcyra {

struct TAgentInforamtion {
  std::string Name;
  std::string ID;
  std::string Address;
  std::string Phone;
  std::string WWW;
  std::string SupportPhone;
  std::string SupportEmail;
  std::string INN;
  std::string FIO;
  std::string CurID;
  std::string AdditionalInfo;
  automation::Currency Balance;
};

}  // namespace halcyra
