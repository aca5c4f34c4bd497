/*
 * A two-tab dialog for the practice choices and the command keys. The constructor copies the
 * current Choices and builds both pages; the practice widgets are read back only in chosen(),
 * while key changes go straight into choices.keys as they are made. Changing a key takes three
 * steps: changeKey marks a row as waiting, eventFilter catches the next key press on the table,
 * and offerKey asks keytable::refusal before it stores the key. showKeys redraws every row from
 * keytable::defaults and choices.keys after each step, and keyMessage returns the last word shown
 * under the table.
 */
#include "preferencesdialog.h"

#include "drillchoices.h"
#include "keytable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Pause = drill::SentenceDrill::Pause;

// A key as the menus show it; none as a dash.
QString keyText(int key)
{
    // Key 0 stands for no key and is shown as a dash.
    return key == 0 ? QStringLiteral("—") : QKeySequence(key).toString(QKeySequence::NativeText);
}

// Keys that only make up another key, or that the window system keeps.
bool isModifierOnly(int bare)
{
    // Key_unknown and 0 count too, so a press that names no key keeps the row waiting.
    return bare == Qt::Key_Control || bare == Qt::Key_Shift || bare == Qt::Key_Alt || bare == Qt::Key_Meta
           || bare == Qt::Key_AltGr || bare == Qt::Key_Super_L || bare == Qt::Key_Super_R
           || bare == Qt::Key_unknown || bare == 0;
}

} // namespace

PreferencesDialog::PreferencesDialog(const Choices& current, std::function<QString(practice::Command)> nameOf,
                                     QWidget* parent)
    : QDialog(parent)
    , choices(current)
    , commandName(std::move(nameOf))
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(tr("Preferences - Lenmoss"));
    // The keys are indexed by the rows of keytable::defaults. A list of another length is replaced
    // by keytable::chosenKeys, so that each row index reaches an entry.
    if (choices.keys.size() != keytable::defaults().size())
        choices.keys = keytable::chosenKeys();
    auto* tabs = new QTabWidget(this);
    tabs->addTab(practicePage(), tr("Practice"));
    tabs->addTab(keysPage(), tr("Keys"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    resize(620, 560);
}

QWidget* PreferencesDialog::practicePage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);

    jump = new QSpinBox(page);
    jump->setRange(1, 600);
    jump->setSuffix(tr(" s"));
    jump->setValue(choices.jumpSeconds);
    form->addRow(tr("Back and forward jump by:"), jump);

    speed = new QDoubleSpinBox(page);
    speed->setRange(0.5, 1.5);
    speed->setSingleStep(0.1);
    speed->setDecimals(1);
    speed->setSuffix(QStringLiteral("×"));
    speed->setValue(choices.speed);
    form->addRow(tr("Speed (the pitch is kept):"), speed);

    repeats = new QComboBox(page);
    for (int n = 0; n <= 9; ++n)
        repeats->addItem(drillchoices::repeatsName(n), n);
    // Each item carries its count as data, from 0 to 9, and findData picks the current count.
    repeats->setCurrentIndex(repeats->findData(choices.drill.repeats));
    form->addRow(tr("Each sentence plays:"), repeats);

    pause = new QComboBox(page);
    pause->addItem(drillchoices::noPauseName(), int(Pause::None));
    pause->addItem(tr("A Fixed Time"), int(Pause::Fixed));
    pause->addItem(tr("As Long as the Sentence, Times"), int(Pause::Proportional));
    // The pause kinds are stored as int data, so chosen() can cast them back to Pause.
    pause->setCurrentIndex(pause->findData(int(choices.drill.pause)));
    pauseSeconds = new QDoubleSpinBox(page);
    pauseSeconds->setRange(0.5, 60);
    pauseSeconds->setSuffix(tr(" s"));
    pauseSeconds->setValue(choices.drill.pauseSeconds);
    pauseFactor = new QDoubleSpinBox(page);
    pauseFactor->setRange(0.5, 5);
    pauseFactor->setSingleStep(0.5);
    pauseFactor->setSuffix(QStringLiteral("×"));
    pauseFactor->setValue(choices.drill.pauseFactor);
    auto* pauseRow = new QHBoxLayout;
    pauseRow->addWidget(pause, 1);
    pauseRow->addWidget(pauseSeconds);
    pauseRow->addWidget(pauseFactor);
    // Only the field for the chosen kind is shown. The hidden one keeps its value, and chosen()
    // returns both values.
    const auto showPause = [this] {
        const auto kind = Pause(pause->currentData().toInt());
        pauseSeconds->setVisible(kind == Pause::Fixed);
        pauseFactor->setVisible(kind == Pause::Proportional);
    };
    connect(pause, &QComboBox::currentIndexChanged, this, showPause);
    showPause();
    form->addRow(tr("Pause to write after each repeat:"), pauseRow);
    pause->setAccessibleName(tr("Pause to write after each repeat"));
    pauseSeconds->setAccessibleName(tr("Seconds of the pause"));
    pauseFactor->setAccessibleName(tr("The pause, times the sentence's length"));

    advance = new QComboBox(page);
    advance->addItem(drillchoices::afterName(false), false);
    advance->addItem(drillchoices::afterName(true), true);
    // Index 0 is false and index 1 is true, in the order the items were added.
    advance->setCurrentIndex(choices.drill.advance ? 1 : 0);
    form->addRow(tr("After the last repeat:"), advance);

    volume = new QSlider(Qt::Horizontal, page);
    volume->setRange(0, 100);
    // The volume is kept as a fraction and the slider runs from 0 to 100. For example 0.755
    // becomes 75.5, which lround makes 76, and chosen() gives back 0.76.
    volume->setValue(int(std::lround(choices.volume * 100)));
    form->addRow(tr("Volume (kept for the next start):"), volume);
    volume->setAccessibleName(tr("Volume"));

    reviewBelow = new QSpinBox(page);
    // The top of 101 is one past the other values; the tooltip gives it as reviewing every
    // sentence.
    reviewBelow->setRange(1, 101);
    reviewBelow->setSuffix(tr(" %"));
    reviewBelow->setValue(choices.review.belowScore);
    reviewBelow->setToolTip(tr("A sentence checked below this score comes back in the review (101: every one)"));
    form->addRow(tr("Review the sentences checked below:"), reviewBelow);
    reviewHints = new QCheckBox(tr("And the ones checked with a hint"), page);
    reviewHints->setChecked(choices.review.withHints);
    form->addRow(QString(), reviewHints);
    return page;
}

QWidget* PreferencesDialog::keysPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* about = new QLabel(tr("Select a row and press Change Key (or Return), then the key: any key of the "
                                "keyboard, or of a foot pedal that sends keys. A key for the editor too works "
                                "while you type, so it cannot be one the text needs (a letter, Tab, Ctrl+B …)."),
                             page);
    about->setWordWrap(true);
    layout->addWidget(about);
    keyTable = new QTableWidget(0, 3, page);
    keyTable->setObjectName(QStringLiteral("keyTable"));
    keyTable->setAccessibleName(tr("Keys"));
    keyTable->setHorizontalHeaderLabels({tr("Command"), tr("Works in"), tr("Key")});
    keyTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    keyTable->setSelectionMode(QAbstractItemView::SingleSelection);
    keyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keyTable->verticalHeader()->hide();
    keyTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The filter lets the table take the next key press itself while a row waits.
    keyTable->installEventFilter(this);
    layout->addWidget(keyTable, 1);
    keyWord = new QLabel(page);
    keyWord->setObjectName(QStringLiteral("keyWord"));
    keyWord->setWordWrap(true);
    layout->addWidget(keyWord);
    auto* row = new QHBoxLayout;
    auto* change = new QPushButton(tr("Change Key"), page);
    auto* none = new QPushButton(tr("No Key"), page);
    auto* defaults = new QPushButton(tr("Restore Defaults"), page);
    defaults->setObjectName(QStringLiteral("restoreDefaults"));
    row->addWidget(change);
    row->addWidget(none);
    row->addStretch(1);
    row->addWidget(defaults);
    layout->addLayout(row);
    // currentRow is -1 with no row selected; changeKey ignores it, and offerKey redraws and
    // returns false.
    connect(change, &QPushButton::clicked, this, [this] { changeKey(keyTable->currentRow()); });
    // No Key offers key 0, which goes through refusal like any other key.
    connect(none, &QPushButton::clicked, this, [this] { offerKey(keyTable->currentRow(), 0); });
    connect(defaults, &QPushButton::clicked, this, &PreferencesDialog::restoreDefaultKeys);
    connect(keyTable, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { changeKey(r); });
    showKeys();
    return page;
}

void PreferencesDialog::showKeys()
{
    const QVector<keytable::Binding>& table = keytable::defaults();
    // The rows follow the order of defaults. Each cell is made once and reused, and only its text
    // changes on a redraw.
    keyTable->setRowCount(int(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        const auto cell = [this, i](int column, const QString& text) {
            auto* item = keyTable->item(i, column);
            if (!item) {
                item = new QTableWidgetItem;
                keyTable->setItem(i, column, item);
            }
            item->setText(text);
        };
        cell(0, commandName(table[i].command));
        cell(1, table[i].scope == keytable::Scope::PlayerAndEditor ? tr("Player and editor") : tr("Player"));
        // The waiting row shows the prompt. value() gives 0 past the end of the keys, which shows
        // as a dash.
        cell(2, i == waiting ? tr("Press a key…") : keyText(choices.keys.value(i)));
    }
    keyTable->resizeColumnToContents(1);
    keyTable->resizeColumnToContents(2);
}

void PreferencesDialog::changeKey(int index)
{
    if (index < 0 || index >= keytable::defaults().size())
        return;
    // waiting is set before the redraw so the row shows its prompt. Focus goes to the table so its
    // filter sees the next press.
    waiting = index;
    keyTable->setCurrentCell(index, 2);
    keyTable->setFocus();
    keyWord->setText(tr("Press the new key for “%1” (Escape: keep the one it has).")
                         .arg(commandName(keytable::defaults()[index].command)));
    showKeys();
}

bool PreferencesDialog::offerKey(int index, int key)
{
    // Any outcome ends the wait, a refused key included; to try again, the learner starts the
    // change once more.
    waiting = -1;
    if (index < 0 || index >= keytable::defaults().size()) {
        showKeys();
        return false;
    }
    const QString name = commandName(keytable::defaults()[index].command);
    // A refusal names a clash of 0 or more when another command already has the key; otherwise the
    // key is one the editor needs for typing.
    if (const auto refused = keytable::refusal(choices.keys, index, key)) {
        keyWord->setText(refused->clash >= 0
                             ? tr("%1 is the key of “%2” already: choose another, or give that one another key "
                                  "first.")
                                   .arg(keyText(key), commandName(keytable::defaults()[refused->clash].command))
                             : tr("%1 is needed for typing in the editor, where “%2” works too: choose a key with "
                                  "Ctrl or Alt, or a function key.")
                                   .arg(keyText(key), name));
        showKeys();
        return false;
    }
    // The key is kept in choices only; chosen() hands it on.
    choices.keys[index] = key;
    keyWord->setText(key == 0 ? tr("“%1” has no key now.").arg(name)
                              : tr("“%1” is now %2.").arg(name, keyText(key)));
    showKeys();
    return true;
}

void PreferencesDialog::restoreDefaultKeys()
{
    waiting = -1;
    // The list is rebuilt from the defaults, one key per row, in row order.
    choices.keys.clear();
    for (const keytable::Binding& binding : keytable::defaults())
        choices.keys.append(binding.key);
    keyWord->setText(tr("Every key is the program's own again."));
    showKeys();
}

QString PreferencesDialog::keyMessage() const
{
    return keyWord->text();
}

bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is caught too, so a key that is a shortcut elsewhere reaches this filter
    // instead of running its command.
    if (watched == keyTable && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* press = static_cast<QKeyEvent*>(event);
        const int bare = press->key();
        if (waiting >= 0) {
            // Every key goes to the row while it waits: none is a shortcut.
            event->accept();
            // The override is accepted and swallowed so that its KeyPress follows. A modifier
            // pressed alone keeps the row waiting for the key it goes with.
            if (event->type() == QEvent::ShortcutOverride || isModifierOnly(bare))
                return true;
            // Only a plain Escape cancels; Shift+Escape, for example, is offered as a key.
            if (bare == Qt::Key_Escape && press->modifiers() == Qt::NoModifier) {
                waiting = -1;
                keyWord->clear();
                showKeys();
                return true;
            }
            // A shifted symbol is its own key ("?" not Shift+/); the keypad
            // counts as the keys it carries.
            Qt::KeyboardModifiers modifiers = press->modifiers() & ~Qt::KeypadModifier;
            // Shift is dropped only for a printable non-letter with no other modifier. Shift+/
            // typing "?" becomes "?" alone, while Ctrl+Shift+/ and Shift+A keep their Shift.
            if (!press->text().isEmpty() && press->text().at(0).isPrint() && !press->text().at(0).isLetter()
                && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
                modifiers &= ~Qt::ShiftModifier;
            // The modifiers are combined with the key code, in the form QKeySequence reads.
            offerKey(waiting, int(modifiers) | bare);
            return true;
        }
        // When no row waits, a plain Return or Enter starts the change of the selected row, as
        // Change Key does.
        if (event->type() == QEvent::KeyPress && (bare == Qt::Key_Return || bare == Qt::Key_Enter)
            && press->modifiers() == Qt::NoModifier) {
            changeKey(keyTable->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PreferencesDialog::Choices PreferencesDialog::chosen() const
{
    // The keys come from choices as offerKey left them; every other field is read from its widget
    // here.
    Choices made = choices;
    made.jumpSeconds = jump->value();
    made.speed = speed->value();
    made.drill.repeats = repeats->currentData().toInt();
    made.drill.pause = Pause(pause->currentData().toInt());
    made.drill.pauseSeconds = pauseSeconds->value();
    made.drill.pauseFactor = pauseFactor->value();
    made.drill.advance = advance->currentData().toBool();
    made.volume = volume->value() / 100.0;
    // The review choices are set in field order: the score first, then the hints.
    made.review = {reviewBelow->value(), reviewHints->isChecked()};
    return made;
}
