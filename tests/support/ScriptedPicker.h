#pragma once

// Answers the program's file and folder pickers in the user's place: each
// showing takes the next answer, a name the picker hands back or none (the
// user cancels), and the showings are counted. Qt's own dialog is used, so
// the name comes back as Qt gives it.

#include "ui/look/FileDialogRunner.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zt::test {

class ScriptedPicker {
public:
    explicit ScriptedPicker(std::vector<std::optional<QString>> answers)
        : m_answers(std::move(answers))
    {
        SetFileDialogRunner([this](QFileDialog& picker) {
            picker.setOption(QFileDialog::DontUseNativeDialog);
            EXPECT_LT(m_shown, m_answers.size()) << "the picker was shown once more than answered";
            const std::optional<QString> answer = m_shown < m_answers.size() ? m_answers[m_shown] : std::nullopt;
            ++m_shown;
            if (!answer)
                return int(QDialog::Rejected);
            picker.selectFile(*answer);
            return int(QDialog::Accepted);
        });
    }
    ~ScriptedPicker() { SetFileDialogRunner({}); }
    ScriptedPicker(const ScriptedPicker&) = delete;
    ScriptedPicker& operator=(const ScriptedPicker&) = delete;

    // Every answer was taken, and no more.
    bool AllTaken() const { return m_shown == m_answers.size(); }

private:
    std::vector<std::optional<QString>> m_answers;
    size_t m_shown = 0;
};

} // namespace zt::test
