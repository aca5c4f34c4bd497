/*
 * Asks the learner about one rejected word at a time during a document-wide check. checkWord fills
 * the label, clears the replacement, lists the speller's suggestions and runs the dialog modally;
 * each button slot stores its answer in result and closes the dialog, and checkWord returns that
 * answer. For the two replace answers, the caller reads replacement() afterwards. Ignore all and
 * add to dictionary both teach the speller the word for the rest of this run, and add to
 * dictionary also emits newDictSig.
 */
#include "spellcheckdialog.h"

#include "speller.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

SpellCheckDialog::SpellCheckDialog(Speller* runSpeller, QWidget* parent)
    : QDialog(parent)
    , speller(runSpeller)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    resize(701, 509);
    setWindowTitle(tr("Spell Checker"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto* label = new QLabel(tr("unknown word:"), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);
    lblUnknownWord = new QLabel(tr("TextLabel"), this);
    lblUnknownWord->setObjectName(QStringLiteral("lblUnknownWord"));
    lblUnknownWord->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(lblUnknownWord, 0, 1);
    btnAddToDict = new QPushButton(tr("<< add to dictionary"), this);
    btnAddToDict->setObjectName(QStringLiteral("btnAddToDict"));
    grid->addWidget(btnAddToDict, 0, 2, 1, 2);

    auto* label2 = new QLabel(tr("replace with:"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label2, 1, 0);
    ledtReplaceWith = new QLineEdit(this);
    ledtReplaceWith->setObjectName(QStringLiteral("ledtReplaceWith"));
    grid->addWidget(ledtReplaceWith, 1, 1, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    // Puts each button into the right-hand column with its object name, in the order the buttons
    // appear from top to bottom.
    const auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnReplaceOnce = button(tr("replace once"), "btnReplaceOnce");
    btnReplaceAll = button(tr("replace all"), "btnReplaceAll");
    buttons->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Fixed));
    btnIgnoreOnce = button(tr("ignore once"), "btnIgnoreOnce");
    btnIgnoreAll = button(tr("ignore all"), "btnIgnoreAll");
    buttons->addItem(new QSpacerItem(20, 240, QSizePolicy::Minimum, QSizePolicy::Expanding));
    btnCancel = button(tr("cancel"), "btnCancel");
    grid->addLayout(buttons, 1, 3, 2, 1);

    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listWidget->setDragDropOverwriteMode(false);
    listWidget->setProperty("showDropIndicator", false);
    grid->addWidget(listWidget, 2, 0, 1, 3);

    // Picking a suggestion copies it into the replacement field, so replacement() returns the
    // chosen suggestion unless the learner edits it.
    connect(listWidget, &QListWidget::currentTextChanged, ledtReplaceWith, &QLineEdit::setText);
    connect(btnAddToDict, &QPushButton::clicked, this, &SpellCheckDialog::addToDict);
    connect(btnReplaceOnce, &QPushButton::clicked, this, &SpellCheckDialog::replaceOnce);
    connect(btnReplaceAll, &QPushButton::clicked, this, &SpellCheckDialog::replaceAll);
    connect(btnIgnoreOnce, &QPushButton::clicked, this, &SpellCheckDialog::ignoreOnce);
    connect(btnIgnoreAll, &QPushButton::clicked, this, &SpellCheckDialog::ignoreAll);
    // Cancel rejects without setting result, so checkWord returns the CancelCheck it preset;
    // closing the window does the same.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString SpellCheckDialog::replacement() const
{
    return ledtReplaceWith->text();
}

SpellCheckAction SpellCheckDialog::checkWord(const QString& word)
{
    unknownWord = word;
    // The word is escaped before it goes into the bold markup, so a "<" in it shows as text.
    lblUnknownWord->setText(QStringLiteral("<b>%1</b>").arg(word.toHtmlEscaped()));
    ledtReplaceWith->clear();
    listWidget->clear();
    listWidget->addItems(speller->suggest(word));
    // Selecting the first suggestion also fills the replacement field through the connection
    // above; with no suggestions the field stays empty.
    if (listWidget->count() > 0)
        listWidget->setCurrentRow(0, QItemSelectionModel::Select);
    // Reset before each run, so that an answer given for the previous word cannot carry over to
    // this one.
    result = CancelCheck;
    exec();
    return result;
}

void SpellCheckDialog::ignoreOnce()
{
    result = IgnoreOnce;
    accept();
}

void SpellCheckDialog::ignoreAll()
{
    speller->addWord(unknownWord);
    result = IgnoreAll;
    accept();
}

void SpellCheckDialog::replaceOnce()
{
    result = ReplaceOnce;
    accept();
}

void SpellCheckDialog::replaceAll()
{
    result = ReplaceAll;
    accept();
}

void SpellCheckDialog::addToDict()
{
    // The rest of this run knows the word too, not only the next one.
    speller->addWord(unknownWord);
    result = AddToDict;
    emit newDictSig();
    accept();
}
