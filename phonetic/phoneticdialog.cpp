/*
 * Builds the look-up dialog: a grid of symbol keys that type into the input, two radio buttons
 * that choose search by sound or by spelling, a result list and a read-only detail pane. Typing
 * schedules a limited search a moment later, Return runs an unlimited one, and each search refills
 * the list from the database object's captions. Choosing a row shows that caption's details, and a
 * double click emits wordChosen.
 */
#include "phoneticdialog.h"

#include "nofocusrectanglestyle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFont mensch(int points = -1)
{
    // With the default of -1 the font keeps its default point size.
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
    setWindowTitle(tr("quorvantel Look-up by Sound V1.2"));

    // Laid out, not placed: the same arrangement at any font size, scaling
    // and language, and the dialog may grow. Left: the symbol keys, the
    // input, the words found; right: how to use it, the two modes, the
    // chosen word.
    captionMode = new QRadioButton(tr("By spelling"), this);
    captionMode->setObjectName(QStringLiteral("captionMode"));

    keyGroup = new QGroupBox(tr("Special phonetic symbols"), this);
    keyGroup->setObjectName(QStringLiteral("keyGroup"));
    auto* keyGrid = new QGridLayout(keyGroup);
    keyGrid->setSpacing(3);
    // Created in this order; each key shows and inserts its symbol.
    const struct {
        char16_t symbol;
        int row, column;
    } keys[] = {{u'\u014B', 0, 3}, {u'\u03B8', 0, 2}, {u'\u00F0', 0, 1}, {u'\u0251', 0, 4},
                {u'\u028C', 1, 3}, {u'\u025B', 1, 5}, {u'\u0254', 1, 1}, {u'\u00E6', 0, 0},
                {u'\u0259', 0, 5}, {u'\u0261', 1, 0}, {u'\u0283', 1, 2}, {u'\u0292', 1, 4}};
    // The keys fill a grid of two rows by six columns. Each object name is k plus the symbol's
    // code point in decimal, and NoFocus keeps the keys from taking focus away from the input.
    for (const auto& key : keys) {
        const QChar symbol(key.symbol);
        auto* button = new QPushButton(QString(symbol), keyGroup);
        button->setObjectName(QStringLiteral("k%1").arg(int(key.symbol)));
        QFont font = mensch(12);
        font.setBold(false);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        keyGrid->addWidget(button, key.row, key.column);
        // The symbol is captured by value, so each key inserts its own.
        connect(button, &QPushButton::clicked, this, [this, symbol] { insertSymbol(symbol); });
    }

    phoneticMode = new QRadioButton(tr("By sound"), this);
    phoneticMode->setObjectName(QStringLiteral("phoneticMode"));
    // This is checked before connectSlotsByName runs, so on_phoneticMode_toggled is not called for
    // it and searchMode keeps its initial value.
    phoneticMode->setChecked(true);

    displayResult = new QListWidget(this);
    displayResult->setObjectName(QStringLiteral("displayResult"));
    QFont listFont = displayResult->font();
    listFont.setPointSize(10);
    displayResult->setFont(listFont);

    manualGroup = new QGroupBox(tr("How to use"), this);
    manualGroup->setObjectName(QStringLiteral("manualGroup"));
    manualLabel = new QLabel(tr("\n  Type a pronunciation: the words that\n  sound like it are found.\n\n  Click a key for a special symbol.\n\n  [igzɑ:mpl] finds example"),
                             manualGroup);
    manualLabel->setObjectName(QStringLiteral("manualLabel"));
    manualLabel->setFont(mensch());
    manualLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* manualBox = new QVBoxLayout(manualGroup);
    manualBox->addWidget(manualLabel);

    displayFull = new QTextEdit(this);
    displayFull->setObjectName(QStringLiteral("displayFull"));
    displayFull->setFont(mensch(11));
    displayFull->setContextMenuPolicy(Qt::NoContextMenu);

    inputPhonetic = new QLineEdit(this);
    inputPhonetic->setObjectName(QStringLiteral("inputPhonetic"));
    inputPhonetic->setFont(mensch(10));
    inputPhonetic->setContextMenuPolicy(Qt::NoContextMenu);
    // Set before textChanged is connected below, so this sample text starts no search.
    inputPhonetic->setText(QStringLiteral("igzɑ:mpl"));

    auto* modes = new QHBoxLayout;
    modes->addWidget(phoneticMode);
    modes->addWidget(captionMode);
    modes->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(keyGroup, 0, 0);
    grid->addWidget(manualGroup, 0, 1);
    grid->addWidget(inputPhonetic, 1, 0);
    grid->addLayout(modes, 1, 1);
    grid->addWidget(displayResult, 2, 0);
    grid->addWidget(displayFull, 2, 1);
    grid->setRowStretch(2, 1);
    // The two columns share extra width in the ratio 257 to 321.
    grid->setColumnStretch(0, 257);
    grid->setColumnStretch(1, 321);
    grid->setVerticalSpacing(12);

    // Connects each on_<objectName>_<signal> slot to the widget with that name, so the object
    // names above must match the slot names.
    QMetaObject::connectSlotsByName(this);

    setAutoFillBackground(true);
    // The keys are small squares around their symbol, not the tool dialogs'
    // wide buttons.
    setStyleSheet(toolDialogButtonStyleSheet()
                  + QStringLiteral("\nQGroupBox#keyGroup QPushButton { min-width: 1.6em; min-height: 1.3em; }"));
    displayFull->setReadOnly(true);
    // Parented to the dialog, which deletes it; only the key group uses it.
    auto* style = new NoFocusRectangleStyle;
    style->setParent(this);
    keyGroup->setStyle(style);
    // The designed size, or larger where the fonts need it.
    resize(sizeHint().expandedTo(QSize(613, 372)));

    displayResult->addItems({QStringLiteral("example"), QStringLiteral("exampling")});
    // The list's signals are already connected, so selecting row 0 shows the details of the first
    // sample word.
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
    // Each change schedules its own call 10 ms later. All of them read pendingText, so each one
    // runs with the latest text.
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
    // Return repeats the search on the last text stored by lazyLoad, without the limit.
    search(pendingText, true);
}

void PhoneticDialog::search(const QString& text, bool unlimited)
{
    // Mode 0 searches by sound with the text as typed; mode 1 searches by spelling with its UTF-8
    // bytes.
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
    // The detail lines are joined with newlines into the read-only pane.
    displayFull->setText(database.lookupDetails(caption.toUtf8()).join(QLatin1Char('\n')));
}

void PhoneticDialog::on_displayResult_itemDoubleClicked(QListWidgetItem* item)
{
    if (item)
        emit wordChosen(item->text());
}

// Clicking the row that is already current emits no currentRowChanged, so this path shows its
// details again.
void PhoneticDialog::on_displayResult_itemClicked(QListWidgetItem* item)
{
    if (item)
        showDetails(item->text());
}

void PhoneticDialog::on_displayResult_currentRowChanged(int row)
{
    // item() returns null for -1 or for a row past the end, so a cleared list looks nothing up.
    if (const QListWidgetItem* item = displayResult->item(row))
        showDetails(item->text());
}
