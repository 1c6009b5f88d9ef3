// Fixture of the data module tests: a private application folder with its data and year
// folders, a workstation state set by the test, a fixed clock, and the data module itself
// with its information boxes collected.
#pragma once

#include "data/tdm_tablas.h"
#include "store/store_test_util.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korban::testing {

class DataTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        state.setAppFolder(folder.path());
        state.setWorkDate(store::Date::fromYmd(2026, 3, 14));
        state.vat_rates = {10, 21, 4, 0};
        state.clock = [] { return std::string("12:34:56"); };
        std::filesystem::create_directories(state.yearFolder());
        dm = std::make_unique<data::TDM_TABLAS>(state);
        dm->OnInformation = [this](const std::string& text) { infos.push_back(text); };
    }
    void TearDown() override {
        dm.reset();
        StoreTest::TearDown();
    }

    // Seeks need the production index; until a handle has one the tests that seek skip.
    bool indexReady() {
        store::TTzDbf& t = dm->TB_FPAGOS;
        const bool wasOpen = t.Active();
        if (!wasOpen) t.Open();
        const bool ready = !t.TagNames().empty();
        if (!wasOpen) t.Close();
        return ready;
    }

    data::PlainWorkstationState state;
    std::unique_ptr<data::TDM_TABLAS> dm;
    std::vector<std::string> infos;
};

#define SKIP_WITHOUT_INDEX() \
    if (!indexReady()) GTEST_SKIP() << "the production index is not available yet"

}  // namespace korban::testing
