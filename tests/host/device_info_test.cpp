#include "driver/host/device_info.h"

#include <gtest/gtest.h>

#include "driver/host/device_types.h"

namespace halcyra {
namespace {

TEST(DeviceTypeName, ExactIdentifiersOnly) {
  EXPECT_EQ(DeviceTypeName("ServiceTerminal"), "Терминал услуг");
  EXPECT_EQ(DeviceTypeName("Unknown"), "Неизвестный тип");
  EXPECT_EQ(DeviceTypeName("LoyaltySystem"), "Система лояльности");
  EXPECT_EQ(DeviceTypeName("serviceterminal"), "serviceterminal");
  EXPECT_EQ(DeviceTypeName("POS"), "POS");
  EXPECT_EQ(DeviceTypeName(""), "");
}

TEST(DeviceInfoTexts, ContactsAndVersion) {
  TDeviceInfoStruct info;
  info.CI_email = "a@b";
  info.CI_www = "w";
  info.CI_Phones = "1";
  info.CI_address = "адрес";
  info.MajorVersion = 4;
  info.MinorVersion = 1;
  info.BuildVersion = 27;
  EXPECT_EQ(ContactsText(info), "E-mail:\ta@b\r\nWeb:\tw\r\nТел:\t1\r\nАдрес:\tадрес\r\n");
  EXPECT_EQ(VersionText(info), "4.1.27");
}

}  // namespace
}  // namespace halcyra
