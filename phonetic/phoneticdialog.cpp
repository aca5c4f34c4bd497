#include "phoneticdialog.h"

#include "nofocusrectanglestyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

namespace {

QFont mensch(int points = -1)
{
    QFont font(QStringLiteral("Mensch"));
    if (points > 0)
        font.setPointSize(points);
    return font;
}

} // namespace

PhoneticDialog::PhoneticDialog(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PhoneticDialog"));
    setWindowTitle(tr("quorvantel 听音查词 V1.2"));

    captionMode = new QRadioButton(tr("模糊查词"), this);
    captionMode->setObjectName(QStringLiteral("captionMode"));
    captionMode->setGeometry(380, 130, 89, 17);

    keyGroup = new QGroupBox(tr("特殊音标符号"), this);
    keyGroup->setObjectName(QStringLiteral("keyGroup"));
    keyGroup->setGeometry(10, 10, 257, 101);
    // Created in this order; each key shows and inserts its symbol.
    const struct {
        char16_t symbol;
        int x, y;
    } keys[] = {{u'\u014B', 130, 20}, {u'\u03B8', 90, 20}, {u'\u00F0', 50, 20}, {u'\u0251', 170, 20},
                {u'\u028C', 130, 60}, {u'\u025B', 210, 60}, {u'\u0254', 50, 60}, {u'\u00E6', 10, 20},
                {u'\u0259', 210, 20}, {u'\u0261', 10, 60}, {u'\u0283', 90, 60}, {u'\u0292', 170, 60}};
    for (const auto& key : keys) {
        const QChar symbol(key.symbol);
        auto* button = new QPushButton(QString(symbol), keyGroup);
        button->setObjectName(QStringLiteral("k%1").arg(int(key.symbol)));
        button->setGeometry(key.x, key.y, 37, 31);
        QFont font = mensch(12);
        font.setBold(false);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, symbol] { insertSymbol(symbol); });
    }

    phoneticMode = new QRadioButton(tr("听音查词"), this);
    phoneticMode->setObjectName(QStringLiteral("phoneticMode"));
    phoneticMode->setGeometry(280, 130, 89, 17);
    phoneticMode->setChecked(true);

    displayResult = new QListWidget(this);
    displayResult->setObjectName(QStringLiteral("displayResult"));
    displayResult->setGeometry(10, 170, 257, 191);
    QFont listFont = displayResult->font();
    listFont.setPointSize(10);
    displayResult->setFont(listFont);

    manualGroup = new QGroupBox(tr("使用说明"), this);
    manualGroup->setObjectName(QStringLiteral("manualGroup"));
    manualGroup->setGeometry(280, 10, 271, 101);
    manualLabel = new QLabel(tr("\n  输入音标后，软件会根据读音，搜索出单词！\n\n  特殊音标点击按钮，其它用键盘输入。\n\n  如输入[igzɑ:mpl]即可查得example"),
                             manualGroup);
    manualLabel->setObjectName(QStringLiteral("manualLabel"));
    manualLabel->setGeometry(10, 10, 251, 81);
    manualLabel->setFont(mensch());

    displayFull = new QTextEdit(this);
    displayFull->setObjectName(QStringLiteral("displayFull"));
    displayFull->setGeometry(280, 170, 321, 191);
    displayFull->setFont(mensch(11));
    displayFull->setContextMenuPolicy(Qt::NoContextMenu);

    inputPhonetic = new QLineEdit(this);
    inputPhonetic->setObjectName(QStringLiteral("inputPhonetic"));
    inputPhonetic->setGeometry(10, 130, 257, 20);
    inputPhonetic->setFont(mensch(10));
    inputPhonetic->setContextMenuPolicy(Qt::NoContextMenu);
    inputPhonetic->setText(QStringLiteral("igzɑ:mpl"));

    QMetaObject::connectSlotsByName(this);

    setFixedSize(613, 372);
    setAutoFillBackground(true);
    setStyleSheet(toolDialogButtonStyleSheet());
    displayFull->setReadOnly(true);
    auto* style = new NoFocusRectangleStyle;
    style->setParent(this);
    keyGroup->setStyle(style);

    displayResult->addItems({QStringLiteral("example"), QStringLiteral("exampling")});
    displayResult->setCurrentRow(0);
    connect(inputPhonetic, &QLineEdit::textChanged, this, &PhoneticDialog::lazyLoad);
}

void PhoneticDialog::insertSymbol(QChar symbol)
{
    inputPhonetic->insert(QString(symbol));
    inputPhonetic->setFocus(Qt::OtherFocusReason);
}

void PhoneticDialog::on_phoneticMode_toggled(bool checked)
{
    if (checked)
        searchMode = 0;
}

void PhoneticDialog::on_captionMode_toggled(bool checked)
{
    if (checked)
        searchMode = 1;
}

void PhoneticDialog::lazyLoad(const QString& text)
{
    pendingText = text;
    QTimer::singleShot(10, this, &PhoneticDialog::triggerDisplay);
}

void PhoneticDialog::triggerDisplay()
{
    displaySlot(QString(pendingText));
}

void PhoneticDialog::displaySlot(const QString& text)
{
    search(text, false);
}

void PhoneticDialog::on_inputPhonetic_returnPressed()
{
    search(pendingText, true);
}

void PhoneticDialog::search(const QString& text, bool unlimited)
{
    if (searchMode == 0)
        database.searchByPhonetic(text, unlimited);
    else
        database.searchByCaption(text.toUtf8(), unlimited);
    inputPhonetic->setFocus(Qt::OtherFocusReason);
    // Filling the list must not look up its first row.
    const QSignalBlocker quiet(displayResult);
    displayResult->clear();
    displayResult->addItems(database.captions());
    displayResult->setCurrentRow(-1); // no item is chosen by a search
}

void PhoneticDialog::showDetails(const QString& caption)
{
    displayFull->setText(database.lookupDetails(caption.toUtf8()).join(QLatin1Char('\n')));
}

void PhoneticDialog::on_displayResult_itemDoubleClicked(QListWidgetItem* item)
{
    if (item)
        emit wordChosen(item->text());
}

void PhoneticDialog::on_displayResult_itemClicked(QListWidgetItem* item)
{
    if (item)
        showDetails(item->text());
}

void PhoneticDialog::on_displayResult_currentRowChanged(int row)
{
    if (const QListWidgetItem* item = displayResult->item(row))
        showDetails(item->text());
}
