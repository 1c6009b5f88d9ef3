// Runs a test once for each way the store reads files: through the shared mapping of a local
// disk, and through pread and locks as on a network share. Shared by the store's test suites.
#pragma once

#include "store/file_io.h"

#include <gtest/gtest.h>

#include <string>

namespace korban::store {

class BothReadPaths : public ::testing::TestWithParam<bool> {
public:
    static std::string name(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mapped" : "Locked"; }

protected:
    void SetUp() override { File::setMappedReads(GetParam()); }
    void TearDown() override { File::setMappedReads(true); }
};

}  // namespace korban::store
