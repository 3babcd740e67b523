#pragma once
// The format dialog's tests: the settings of a private program folder, the
// prompt box, and the dialog of the latest use freed after each test.
#include "tests/views/TableTestSupport.h"

#include "views/FormatMessfeldForm.h"

#include "modules/CControlBoxForm.h"

class FormatDialogTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
        PreviousPage = nullptr;
    }
    void TearDown() override
    {
        CloseFormatMessfeldForm();
        TableTest::TearDown();
    }
};
