#pragma once
// A settings test whose program settings come from the ini file of a normal
// start and serve as the program's global settings for the test. The derived
// fixture's TearDown clears Optionen and resets settings_ before it calls
// SettingsTest::TearDown.
#include "tests/app/SettingsTestSupport.h"

#include <memory>

class NormalSettingsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WriteNormalIni();
        settings_ = Construct();
        Optionen = settings_.get();
    }

    std::unique_ptr<COptionen> settings_;
};
