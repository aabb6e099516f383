#include "ui/find_dialog.h"

#include "ui/conversions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace ui {
namespace {

// Keeps a text within a number of bytes of UTF-8. Text that would go beyond is cut where it was
// typed or pasted, before the cursor, so that what stood after the cursor stays; a character is
// never split.
class ByteLimit final : public QValidator
{
    Q_OBJECT

public:
    ByteLimit(std::size_t maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    State validate(QString& input, int& position) const override
    {
        const std::size_t total = static_cast<std::size_t>(input.toUtf8().size());
        if (total <= maxBytes_)
            return Acceptable;
        const QString after = input.mid(position);
        const std::size_t afterBytes = static_cast<std::size_t>(after.toUtf8().size());
        const QString before = cutToBytes(input.left(position), maxBytes_ - qMin(afterBytes, maxBytes_));
        input = cutToBytes(before + after, maxBytes_);
        position = static_cast<int>(qMin(before.size(), input.size()));
        return Acceptable;
    }

private:
    std::size_t maxBytes_;
};

} // namespace

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent), text_(new QLineEdit(this)), matchCase_(new QCheckBox(tr("&Match case"), this))
{
    setWindowTitle(tr("Find"));
    setModal(false);
    text_->setValidator(new ByteLimit(MaxFindBytes, text_));
    // Ticked: upper and lower case differ unless the user says otherwise.
    matchCase_->setChecked(true);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* findButton = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    findButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(findButton, &QPushButton::clicked, this, &FindDialog::findNext);

    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    label->setBuddy(text_);
    layout->addWidget(label, 0, 0);
    layout->addWidget(text_, 0, 1);
    layout->addWidget(matchCase_, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1);
    layout->setRowStretch(2, 1);
    // The Tab key goes as the eye reads: the text, what qualifies it, then the buttons.
    setTabOrder(text_, matchCase_);
    setTabOrder(matchCase_, findButton);
}

QString FindDialog::findText() const
{
    return text_->text();
}

void FindDialog::setFindText(const QString& text)
{
    text_->setText(text);
}

bool FindDialog::matchCase() const
{
    return matchCase_->isChecked();
}

void FindDialog::setMatchCase(bool on)
{
    matchCase_->setChecked(on);
}

void FindDialog::execute()
{
    show();
    raise();
    activateWindow();
}

} // namespace ui

#include "find_dialog.moc"
