// Whole behaviours as a script and the transcript it must give, compared exactly: each
// golden/NAME.sim is played on a fresh program folder and must print golden/NAME.out.
#include "scenario_fixture.h"

namespace talvaron::test {
namespace {

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, TranscriptMatches) {
    const std::filesystem::path base = SourceDir() / "tests" / "scenarios" / "golden";
    OwnWorld own;
    ASSERT_TRUE(own.Plays(ReadText(base / (GetParam() + ".sim"))));
    EXPECT_EQ(own.out.str(), ReadText(base / (GetParam() + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Golden, ::testing::Values("first_start", "second_copy", "russian"));

}  // namespace
}  // namespace talvaron::test
