#include "ui/find_dialog.h"

#include "ui/conversions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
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

FindDialog::FindDialog(QWidget* parent) : QDialog(parent), text_(new QLineEdit(this))
{
    setWindowTitle(tr("Find"));
    setModal(false);
    text_->setValidator(new ByteLimit(MaxFindBytes, text_));
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* findButton = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    findButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(findButton, &QPushButton::clicked, this, &FindDialog::findNext);

    auto* layout = new QHBoxLayout(this);
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    label->setBuddy(text_);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addWidget(buttons);
}

QString FindDialog::findText() const
{
    return text_->text();
}

void FindDialog::setFindText(const QString& text)
{
    text_->setText(text);
}

void FindDialog::execute()
{
    show();
    raise();
    activateWindow();
}

} // namespace ui

#include "find_dialog.moc"
