#include "views/FarbOptionForm.h"

#include "data/FarbProfil.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TFarbOptionForm* FarbOptionForm = nullptr;

namespace {
constexpr int kCaptionTextId = 800;
}

TFarbOptionForm::TFarbOptionForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("FarbOptionForm");
    auto* layout = new QVBoxLayout(this);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    Buttons->setObjectName("Buttons");
    layout->addStretch();
    layout->addWidget(Buttons);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TFarbOptionForm::~TFarbOptionForm()
{
    if (FarbOptionForm == this)
        FarbOptionForm = nullptr;
}

void TFarbOptionForm::SetupForProfilePool(std::vector<std::unique_ptr<CFarbProfil>>* pool, CFarbProfil* profile,
                                          double minValue, double maxValue, std::function<void(int)> changeCallback,
                                          int* activeIndex)
{
    Pool = pool;
    Profile = profile;
    MinValue = minValue;
    MaxValue = maxValue;
    ChangeCallback = std::move(changeCallback);
    ActiveIndex = activeIndex;
    setWindowTitle(AnsiToQString(GetText(kCaptionTextId)));
}
