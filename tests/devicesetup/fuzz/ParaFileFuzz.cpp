// Fuzz target: any bytes as a parameter file (".mkp") give a parameter set
// or the constructor's error, never a crash, an endless loop or a read past
// the data. A calibration-set file "sensor.hex" lies beside it, so that
// names and counts that reach for it are tried too. Parameters of every
// kind of value and place are then shown from the file's lines, which
// converts their texts: a value that is no number takes its parameter's
// default and is listed with its line, never a crash.
#include "app/Texts.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QTreeWidgetItem>

#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ScratchFolder {
    std::string folder;
    std::string mkp;
    std::string hex;
    CTexts texts;
    ScratchFolder()
    {
        const char* dir = std::getenv("TMPDIR");
        folder = std::string(dir && *dir ? dir : "/tmp") + "/kelmo-fuzz-mkp-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0700);
        mkp = folder + "/device.mkp";
        hex = folder + "/sensor.hex";
        CCalibrationSet set;
        set.AddCurve(new CCalibrationCurve(1));
        set.AddCurve(new CCalibrationCurve(2));
        TStringList lines;
        set.WriteToLines(lines, 0x0400);
        lines.SaveToFile(hex);
        texts.Install();
    }
    ~ScratchFolder()
    {
        std::remove(mkp.c_str());
        std::remove(hex.c_str());
        ::rmdir(folder.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScratchFolder scratch;
    {
        std::ofstream out(scratch.mkp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const CParaSet set(ParaSetSource::ParameterFile, scratch.mkp, 3, nullptr, nullptr);
        if (set.HasCalibrationSet != (set.CalibrationSet != nullptr))
            __builtin_trap();
        if (set.CalibrationSet && set.CalibrationSet->State != 1)
            __builtin_trap();
        CParaSet& shown = const_cast<CParaSet&>(set);
        for (int id : {11005, 11013, 12002, 12000, 14000, 12005, 14102, 14006, 18040, 19020, 15002, 19098, 13000}) {
            try {
                CPara para(GetText(id), &shown, nullptr);
            } catch (const EConvertError&) {
            }
        }
    } catch (const Exception&) {
    }
    // The same file with its tree: every parameter node carries its
    // parameter, and the set takes its branch with it.
    try {
        QTreeWidgetItem root;
        SetNodePicture(&root, CParaSet::ParameterFilePicture);
        {
            const CParaSet set(ParaSetSource::ParameterFile, scratch.mkp, 3, &root, nullptr);
            std::vector<const QTreeWidgetItem*> pending{&root};
            while (!pending.empty()) {
                const QTreeWidgetItem* node = pending.back();
                pending.pop_back();
                const int picture = NodePicture(node);
                if ((picture == ParaPictureEditable || picture == ParaPictureReadOnly) && !NodePara(node))
                    __builtin_trap();
                for (int i = 0; i < node->childCount(); ++i)
                    pending.push_back(node->child(i));
            }
        }
        if (root.childCount() != 0)
            __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
