#pragma once

#include <QString>

#include <cstdint>

// The numbered steps of the start, of the main window's creation and of the
// end of the run share one counter. A step takes the next number and logs
// "Begin Step <n>" when it starts and "End Step <counter>" when it ends; the
// end shows a larger number when other steps ran inside it.
class TLogStep {
public:
    TLogStep(const QString& sourceModule, int32_t line, const QString& functionName);
    ~TLogStep();
    TLogStep(const TLogStep&) = delete;
    TLogStep& operator=(const TLogStep&) = delete;

    int32_t number() const { return number_; }
    // A step that fails logs no end line.
    void Abandon() { ended_ = true; }

private:
    QString sourceModule_;
    int32_t line_;
    QString functionName_;
    int32_t number_;
    bool ended_ = false;
};

// The counter's value now: the number of steps begun in this run.
int32_t CurrentStepNumber();
