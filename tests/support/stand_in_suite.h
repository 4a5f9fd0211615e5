#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/peer_process.h"

namespace ombrivale::testing {

// A fixture whose suite shares one stand-in service: starting node for every test would dominate
// the run time. Every test starts from the default fixture, an empty recording and an empty log.
class StandInSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static StandInService& service();
    // Back to the default fixture, with nothing recorded or logged; for the cases of a table.
    static void reset_service_and_log();
    static std::vector<RecordedRequest> recorded();
    static std::vector<std::string> log_lines();

    // Answers the next request for this method and path: a JSON text goes out as the raw body,
    // any other JSON value as a JSON body.
    static void answer_once(std::string_view method, const std::string& path, int status, const nlohmann::json& body,
                            nlohmann::json headers = nlohmann::json::object());

private:
    static std::unique_ptr<StandInService> service_;
};

}  // namespace ombrivale::testing
