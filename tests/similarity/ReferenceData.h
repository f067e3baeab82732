#pragma once

// The reference values that tests/similarity/make_reference.py computed
// with numpy, scipy and PyWavelets, read from tests/data.

#include "support/SystemRoot.h"

#include <QFile>
#include <QString>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace similaritytest {

using ReferenceArrays = std::map<std::string, std::vector<double>>;

inline const ReferenceArrays& Reference()
{
    static const ReferenceArrays arrays = [] {
        ReferenceArrays read;
        QFile file(zt::test::testDataPath(QStringLiteral("similarity/reference.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return read;
        std::istringstream in(file.readAll().toStdString());
        std::string word;
        while (in >> word) {
            if (word.front() == '#') {
                std::getline(in, word);
                continue;
            }
            if (word != "array")
                break;
            std::string name;
            size_t count = 0;
            in >> name >> count;
            std::vector<double>& values = read[name];
            values.resize(count);
            for (double& v : values)
                in >> v;
        }
        return read;
    }();
    return arrays;
}

// The named array; empty (and the test fails on its size) when missing.
inline const std::vector<double>& ReferenceArray(const std::string& name)
{
    static const std::vector<double> none;
    const auto found = Reference().find(name);
    return found == Reference().end() ? none : found->second;
}

} // namespace similaritytest
