#pragma once
// Runs a short python3 script with numpy and scipy as an oracle for the
// analysis' grid work. Tests that need it skip when python3 or scipy is
// missing. Grids pass through files of raw little-endian doubles.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <fstream>
#include <string>
#include <vector>

// The python3 that has scipy: Debian's first (where python3-scipy installs
// it), then the one found first on the path; empty when neither has it.
inline QString ScipyOraclePython()
{
    static const QString python = [] {
        for (const QString& candidate : {QString("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
            if (candidate.isEmpty())
                continue;
            QProcess process;
            // Finds the modules without importing them: an import of scipy
            // costs a third of a second, which every oracle run pays anyway.
            process.start(candidate, {"-c", "import importlib.util as u, sys\n"
                                            "sys.exit(0 if u.find_spec('numpy') and u.find_spec('scipy') else 1)"});
            if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return python;
}

inline bool ScipyOracleAvailable()
{
    return !ScipyOraclePython().isEmpty();
}

// Runs script with the arguments; its standard output goes to output.
// False (with the error text in output) when it fails.
inline bool RunScipyOracle(const std::string& script, const std::vector<std::string>& arguments, std::string& output)
{
    QStringList args{"-c", QString::fromStdString(script)};
    for (const std::string& argument : arguments)
        args << QString::fromStdString(argument);
    QProcess process;
    process.start(ScipyOraclePython(), args);
    if (!process.waitForFinished(120000)) {
        output = "python3 did not finish";
        return false;
    }
    output = process.readAllStandardOutput().toStdString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        output += process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

inline void WriteOracleDoubles(const std::string& path, const std::vector<double>& values)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
}

inline std::vector<double> ReadOracleDoubles(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto bytes = static_cast<size_t>(file.tellg());
    std::vector<double> values(bytes / sizeof(double));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
    return values;
}
