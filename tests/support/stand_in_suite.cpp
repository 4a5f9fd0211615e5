#include "support/stand_in_suite.h"

#include <utility>

#include "support/log_capture.h"

namespace ombrivale::testing {

std::unique_ptr<StandInService> StandInSuite::service_;

void StandInSuite::SetUpTestSuite() { service_ = std::make_unique<StandInService>(); }

void StandInSuite::TearDownTestSuite() { service_.reset(); }

void StandInSuite::SetUp() { reset_service_and_log(); }

StandInService& StandInSuite::service() { return *service_; }

void StandInSuite::reset_service_and_log() {
    service().reset();
    LogCapture::instance().clear();
}

std::vector<RecordedRequest> StandInSuite::recorded() { return service().requests(); }

std::vector<std::string> StandInSuite::log_lines() { return LogCapture::instance().lines(); }

void StandInSuite::answer_once(std::string_view method, const std::string& path, int status, const nlohmann::json& body,
                               nlohmann::json headers) {
    nlohmann::json answer{{"method", method}, {"path", path}, {"status", status}, {"headers", std::move(headers)}};
    answer[body.is_string() ? "body" : "json"] = body;
    service().script(answer);
}

}  // namespace ombrivale::testing
