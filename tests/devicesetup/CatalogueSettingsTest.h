#pragma once

// Settings of a normal start, with the text table and the parameter
// catalogue, installed as the program's settings for the test's length.
#include "app/Optionen.h"
#include "tests/app/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class CatalogueSettingsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WriteNormalIni();
        settings_ = Construct();
        ASSERT_TRUE(settings_->Ready);
        Optionen = settings_.get();
    }
    void TearDown() override
    {
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }

    std::unique_ptr<COptionen> settings_;
};
