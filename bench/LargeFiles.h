#pragma once
// Big files for the benchmarks, written once per run into a scratch folder
// and removed with it: project files of a given size, of many small fields
// (sixty 3-layer fields of 25 x 30 readings to the megabyte, so 200 MB hold
// 12,000 fields) or of one huge field of 3 layers of 1000 columns, readings
// of 0.00 to 199.99 as a handheld gives them; and text tables as spreadsheets
// and loggers export them. With the process's resident memory, now and at
// its peak.
#include "bench/ScratchFolder.h"
#include "data/QelDatei.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

enum class ProjectShape { ManyFields, OneField, ManySingleLayer, ManyDecimalComma };

class LargeProjects {
public:
    LargeProjects() = default;
    LargeProjects(const LargeProjects&) = delete;
    LargeProjects& operator=(const LargeProjects&) = delete;

    const std::string& Folder() const { return folder_.Path(); }

    // The path of a project of about megabytes MB of the shape; written at
    // the first call.
    std::string Project(int megabytes, ProjectShape shape)
    {
        static const char* const names[] = {"many", "one", "single", "comma"};
        const std::string path =
            Folder() + "/" + names[static_cast<int>(shape)] + "_" + std::to_string(megabytes) + "MB.qel";
        if (!std::filesystem::exists(path))
            Write(path, megabytes, shape);
        return path;
    }

private:
    // The text of one field block as the program writes it.
    static std::string Block(const std::string& name, int columns, int rows, int layers, std::mt19937& random,
                             int& lines)
    {
        CMessfeld field;
        field.Init(MF_TYPE_2D_LAYERS, columns, rows, layers, nullptr, false);
        field.SetDimensions((columns - 1) * 100, (rows - 1) * 100, 0, 0);
        field.Name = name;
        field.Version = 322;
        std::uniform_int_distribution<int> reading(0, 19999);
        for (int l = layers - 1; l >= 0; --l) {
            field.SelectLayer(l);
            for (auto& column : field.Values)
                for (double& cell : column)
                    cell = reading(random) / 100.0;
            field.SelectLayer(l);
        }
        lines = 0;
        return field.WriteToText(lines);
    }

    static void Write(const std::string& path, int megabytes, ProjectShape shape)
    {
        std::mt19937 random(7);
        int fields = 1, columns = 25, rows = 30, layers = 3;
        if (shape == ProjectShape::ManySingleLayer) {
            fields = megabytes * 60;
            layers = 1;
            columns = 50;
            rows = 45;
        } else if (shape != ProjectShape::OneField) {
            fields = megabytes * 60;
        } else {
            // Seven characters a reading.
            columns = 1000;
            rows = static_cast<int>(static_cast<double>(megabytes) * 1e6 / 7.0 / layers / columns);
        }
        // Every block of many fields has the same number of lines; the index
        // needs them before the blocks are written.
        std::vector<std::string> names;
        int lines = 0;
        const std::string first = Block("Feld 0", columns, rows, layers, random, lines);
        std::string index;
        for (int f = 0; f < fields; ++f) {
            names.push_back("Feld " + std::to_string(f));
            index += names.back() + "|" + std::to_string(2 + f * lines) + "|";
        }
        const bool comma = shape == ProjectShape::ManyDecimalComma;
        auto form = [comma](std::string block) {
            if (comma)
                std::replace(block.begin(), block.end(), '.', ',');
            return block;
        };
        std::ofstream out(path, std::ios::binary);
        out << "322 " << fields << "\r\n" << index << "\r\n" << form(first);
        for (int f = 1; f < fields; ++f) {
            int blockLines = 0;
            out << form(Block(names[static_cast<std::size_t>(f)], columns, rows, layers, random, blockLines));
            if (blockLines != lines)
                std::abort();
        }
    }

    ScratchFolder folder_;
};

// rows lines of columns numbers from 0.00 to 199.99, ';'-separated, CR LF
// (385,000 rows of 20 numbers make about 50 MB).
inline bool WriteTextTable(const std::string& path, int rows, int columns)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::mt19937 random(25);
    std::uniform_int_distribution<int> value(0, 19999);
    char cell[32];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int v = value(random);
            const int n = std::snprintf(cell, sizeof cell, "%s%d.%02d", c ? ";" : "", v / 100, v % 100);
            std::fwrite(cell, 1, static_cast<size_t>(n), file);
        }
        std::fwrite("\r\n", 1, 2, file);
    }
    return std::fclose(file) == 0;
}

// The shapes of text tables users import, one file each of about 50 MB:
// the separator, the decimal mark, and every how many cells one is written
// in E-notation (0: none). Cells are drawn from a 64-bit linear congruential
// sequence that bench/loadtxt_reference.py repeats, so that numpy.loadtxt
// reads the very same file: plain cells "ddd.dddddd" (0 to 999.999999),
// E-notation cells "d.ddddddE+dd" (exponents -20 to +20).
struct TextTableShape {
    const char* name;
    int rows;
    int columns;
    char separator;
    char decimal;
    int eNotationEvery;
};
inline constexpr TextTableShape TextTableShapes[] = {
    {"tab_third_e", 344547, 12, '\t', '.', 3},
    {"semicolon", 344547, 12, ';', '.', 0},
    {"spaces", 344547, 12, ' ', '.', 0},
    {"decimal_comma", 344547, 12, ';', ',', 0},
    {"decimal_comma_third_e", 344547, 12, '\t', ',', 3},
};

inline bool WriteShapedTable(const std::string& path, const TextTableShape& shape)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    uint64_t state = 25;
    auto draw = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    char cell[40];
    long cellNumber = 0;
    for (int r = 0; r < shape.rows; ++r) {
        for (int c = 0; c < shape.columns; ++c, ++cellNumber) {
            if (c)
                std::fputc(shape.separator, file);
            int n = 0;
            if (shape.eNotationEvery > 0 && cellNumber % shape.eNotationEvery == 0) {
                const uint64_t m = draw() % 10000000;
                const int e = static_cast<int>(draw() % 41) - 20;
                n = std::snprintf(cell, sizeof cell, "%d.%06dE%c%02d", static_cast<int>(m / 1000000),
                                  static_cast<int>(m % 1000000), e < 0 ? '-' : '+', e < 0 ? -e : e);
            } else {
                const uint64_t v = draw() % 1000000000;
                n = std::snprintf(cell, sizeof cell, "%d.%06d", static_cast<int>(v / 1000000),
                                  static_cast<int>(v % 1000000));
            }
            for (int i = 0; i < n; ++i)
                if (cell[i] == '.')
                    cell[i] = shape.decimal;
            std::fwrite(cell, 1, static_cast<size_t>(n), file);
        }
        std::fwrite("\r\n", 1, 2, file);
    }
    return std::fclose(file) == 0;
}

// A figure of the process's memory in MB from its status: "VmHWM" the peak
// resident memory since the last ResetPeakMemory, "VmRSS" the resident
// memory now.
inline double ProcessMemoryMB(const std::string& figure)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(figure + ":", 0) == 0)
            return std::strtod(line.c_str() + figure.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}
inline double PeakMemoryMB() { return ProcessMemoryMB("VmHWM"); }
inline double ResidentMemoryMB() { return ProcessMemoryMB("VmRSS"); }

inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
