#pragma once

// A main window in a home of its own whose every message dialog is recorded
// in `shown` and answered from `answers` (Ok when none is left), and whose
// desktop records what it is asked.

#include "support/MainDesktopRecorder.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/MainWindowFixture.h"

#include <QLabel>

class AnsweredWindowTest : public MainWindowTest {
protected:
    QStringList shown;
    QList<int32_t> answers;
    zt::test::MainDesktopRecorder desktop;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            shown << dialog.Message()->text();
            return answers.isEmpty() ? int32_t(mrOk) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        SetMsgDlgExecHook(nullptr);
        MainWindowTest::TearDown();
    }
    void makeForm() { form = std::make_unique<TfMain>(TMainStartOptions{}); }
};
