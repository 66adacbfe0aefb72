// The host conformance suite: what every host must do, written once. A host runs it by
// instantiating the suite with its driver (README.md):
//
//   INSTANTIATE_TEST_SUITE_P(Terminal, HostConformance,
//                            testing::Values(HostUnderTest{"Terminal", &MakeTerminalDriver}), HostName);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "host_driver.h"

namespace conformance {

class HostConformance : public testing::TestWithParam<HostUnderTest> {
 protected:
  void SetUp() override { driver_ = GetParam().make(); }
  HostDriver& Driver() { return *driver_; }

 private:
  std::unique_ptr<HostDriver> driver_;
};

std::string HostName(const testing::TestParamInfo<HostUnderTest>& host);
void PrintTo(const HostUnderTest& host, std::ostream* out);

}  // namespace conformance
