/*
 * Sits between a QueryModel and the grid view and sorts rows locally without reordering the query.
 * setSortKeys reads each sort column once into ExtractedKeys, a number and a presence flag per
 * row, and then asks the base class to sort. lessThan compares those numbers key by key and falls
 * back to compareCells when no keys were prepared. data, setData and flags add the check column,
 * whose ticks are read from and written to the query, and apply per-column number formats.
 * headerData shows row numbers or the current-row mark vertically, and sort arrows with key
 * positions horizontally.
 */
#include "platform/grid/gridproxy.h"

#include "platform/grid/displayformat.h"
#include "platform/ui/guard.h"

#include <algorithm>
#include <numeric>

namespace {

// Only these storage types count as numbers; a string such as "12" does not, so such a cell makes
// an untyped column rank as text.
bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

template<typename T>
int compareValues(const T &a, const T &b)
{
    // Three-way result built from operator< alone, so bool, double and QDateTime all work with it.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

GridProxy::GridProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    // Rows stay where they are when a value changes (a tick); only a title click sorts.
    setDynamicSortFilter(false);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void GridProxy::setQueryModel(QueryModel *model)
{
    // Sort keys and the mark refer to the old model's rows, so they are reset before the new
    // source is attached.
    m_model = model;
    m_sortKeys.clear();
    m_mark = -1;
    setSourceModel(model);
}

void GridProxy::setNumbered(bool numbered)
{
    m_numbered = numbered;
    // With zero rows there is no range to repaint.
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void GridProxy::setCurrentMark(int displayRow)
{
    // In numbered mode the header shows numbers instead of the mark, so m_mark is not updated.
    // Only the old and the new mark rows are repainted, each only while it is within the row
    // count.
    if (m_numbered || displayRow == m_mark)
        return;
    const int old = m_mark;
    m_mark = displayRow;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (m_mark >= 0 && m_mark < rowCount())
        emit headerDataChanged(Qt::Vertical, m_mark, m_mark);
}

void GridProxy::setDisplayFormat(int column, const QString &format)
{
    // Removing the entry makes data() show the source's own text for that column again.
    if (format.isEmpty())
        m_formats.remove(column);
    else
        m_formats.insert(column, format);
}

void GridProxy::setCheckColumn(int column, CheckWriter writer)
{
    m_checkColumn = column;
    m_checkWriter = std::move(writer);
}

bool GridProxy::isChecked(int queryRow) const
{
    Query *q = query();
    if (!q || !m_model || m_checkColumn < 0)
        return false;
    // The grid column is mapped to its query field first. The text "1" or "true" in any case
    // counts as ticked and any other text as unticked; other types use QVariant's bool conversion,
    // so 0 is unticked.
    const QVariant value = q->valueAt(queryRow, m_model->fieldColumn(m_checkColumn));
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("1")
               || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

bool GridProxy::setChecked(int queryRow, bool checked)
{
    Query *q = query();
    if (!q || !m_model || m_checkColumn < 0 || queryRow < 0 || queryRow >= q->recordCount())
        return false;
    const int field = m_model->fieldColumn(m_checkColumn);
    if (field < 0)
        return false;
    // The writer runs before the query value changes, so a writer that throws leaves the query row
    // as it was; the result is what ui::guarded returns.
    return ui::guarded([&] {
        if (m_checkWriter)
            m_checkWriter(queryRow, checked);
        q->setValueAt(queryRow, field, checked);
    });
}

void GridProxy::setSortKeys(const QVector<SortKey> &keys)
{
    m_sortKeys = keys;
    // The titles change because arrows and key numbers move; the upper end is kept from going
    // below 0 when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, qMax(columnCount() - 1, 0));
    // Each key is read once here; lessThan then compares what was read. The column only tells
    // the base class to sort at all.
    m_extracted.clear();
    for (const SortKey &key : m_sortKeys)
        m_extracted.append(extractKeys(key.column));
    // sort(-1) restores source order. Descending keys are handled inside lessThan, so the base
    // class is always told ascending. When it already has that column and order, invalidate()
    // redoes the sort with the new keys.
    if (m_sortKeys.isEmpty())
        sort(-1);
    else if (sortColumn() != m_sortKeys.first().column || sortOrder() != Qt::AscendingOrder)
        sort(m_sortKeys.first().column, Qt::AscendingOrder);
    else
        invalidate();
    // Once the keys are freed, any later sort by the base class goes through compareCells, because
    // lessThan then sees fewer extracted sets than keys.
    m_extracted.clear();
}

GridProxy::ExtractedKeys GridProxy::extractKeys(int column) const
{
    ExtractedKeys extracted;
    Query *q = query();
    const int field = m_model ? m_model->fieldColumn(column) : -1;
    const int rows = q && field >= 0 ? q->recordCount() : 0;
    // The vectors are sized to the model's row count. When there is no field, or the query's
    // record count differs from that size, every row stays absent and this key ties for every
    // pair.
    extracted.keys.assign(std::size_t(m_model ? m_model->rowCount() : 0), 0.0);
    extracted.present.assign(extracted.keys.size(), false);
    if (rows == 0 || std::size_t(rows) != extracted.keys.size())
        return extracted;
    switch (q->fieldTypeAt(field)) {
    case FieldType::Integer:
    case FieldType::Float:
    // Numeric and bool fields take their number directly from the query; null cells stay absent
    // and sort before any value.
    case FieldType::Bool:
        for (int row = 0; row < rows; ++row) {
            if (!q->cellAt(row, field).isNull()) {
                extracted.present[row] = true;
                extracted.keys[row] = q->numberAt(row, field);
            }
        }
        return extracted;
    case FieldType::DateTime: {
        // The canonical date text sorts as the dates do.
        QVector<QString> texts(rows);
        for (int row = 0; row < rows; ++row)
            texts[row] = q->displayTextAt(row, field);
        // Without collation the texts are compared as plain QStrings, which is what keeps them in
        // date order.
        rankTexts(texts, false, &extracted);
        return extracted;
    }
    case FieldType::Text:
        break;
    }
    // Computed columns may come back untyped but hold numbers: such a column sorts as numbers.
    QVector<QString> texts(rows);
    bool numeric = true;
    for (int row = 0; row < rows; ++row) {
        const QVariant value = q->cellAt(row, field);
        if (value.isNull())
            continue;
        if (numeric && isNumeric(value)) {
            extracted.present[row] = true;
            extracted.keys[row] = value.toDouble();
        } else {
            // A single non-numeric value switches the whole column to text ranking. Because texts
            // holds every non-null value, ranks then overwrite the numbers already stored, so 10,
            // 9 and "x" are ranked as the texts "10", "9" and "x".
            numeric = false;
        }
        texts[row] = value.toString();
    }
    if (!numeric)
        rankTexts(texts, true, &extracted);
    return extracted;
}

// Each distinct text is compared once (through its collation key when collating); every row
// gets the rank of its text. A null text is an empty cell.
void GridProxy::rankTexts(const QVector<QString> &texts,
                          bool collate,
                          ExtractedKeys *extracted) const
{
    QHash<QString, int> index;
    QVector<QString> distinct;
    // ofRow holds each row's slot in distinct, or -1 for a null text; index maps a text to its
    // slot, so a repeated text reuses its first slot.
    std::vector<int> ofRow(texts.size(), -1);
    for (int row = 0; row < texts.size(); ++row) {
        if (texts[row].isNull())
            continue;
        auto found = index.constFind(texts[row]);
        if (found == index.constEnd()) {
            found = index.insert(texts[row], int(distinct.size()));
            distinct.append(texts[row]);
        }
        ofRow[row] = *found;
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> rank(distinct.size(), 0);
    if (collate) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(distinct.size());
        for (const QString &text : distinct)
            keys.push_back(m_collator.sortKey(text));
        std::sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[a].compare(keys[b]) < 0;
        });
        // Neighbours whose collation keys compare equal share a rank and every other step adds 1:
        // with case-insensitive keys, "a", "B", "b", "c" give ranks 0, 1, 1, 2.
        for (std::size_t i = 1; i < order.size(); ++i)
            rank[order[i]]
                = rank[order[i - 1]] + (keys[order[i - 1]].compare(keys[order[i]]) < 0 ? 1 : 0);
    } else {
        std::sort(order.begin(), order.end(), [&distinct](int a, int b) {
            return distinct[a] < distinct[b];
        });
        // Distinct QStrings never compare equal, so the ranks simply run 0, 1, 2, … in sorted
        // order.
        for (std::size_t i = 1; i < order.size(); ++i)
            rank[order[i]] = rank[order[i - 1]] + 1;
    }
    for (std::size_t row = 0; row < ofRow.size(); ++row) {
        if (ofRow[row] < 0)
            continue;
        extracted->present[row] = true;
        // Ranks are stored as doubles, so lessThan compares text keys and number keys the same
        // way.
        extracted->keys[row] = rank[ofRow[row]];
    }
}

int GridProxy::displayRow(int queryRow) const
{
    // Without a model, or for a row out of range, the result is -1; column 0 is enough because
    // every column of a row has the same position.
    if (!m_model || queryRow < 0 || queryRow >= m_model->rowCount())
        return -1;
    return mapFromSource(m_model->index(queryRow, 0)).row();
}

int GridProxy::queryRow(int displayRow) const
{
    if (displayRow < 0 || displayRow >= rowCount())
        return -1;
    return mapToSource(index(displayRow, 0)).row();
}

QVariant GridProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The check column shows only a check box. Its display text is suppressed, and its state comes
    // from the query row behind the display row.
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return isChecked(queryRow(index.row())) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QVariant();
    }
    if (role == Qt::DisplayRole) {
        const auto format = m_formats.constFind(index.column());
        if (format != m_formats.constEnd()) {
            // The EditRole value is formatted only when it is not null and converts to a double;
            // anything else falls through to the source's display text.
            const QVariant raw = QSortFilterProxyModel::data(index, Qt::EditRole);
            bool ok = false;
            const double number = raw.toDouble(&ok);
            if (!raw.isNull() && ok)
                return formatNumber(number, *format);
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

bool GridProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check-state changes on the check column are accepted. This matches flags(), which
    // removes ItemIsEditable from every cell.
    if (!index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    return setChecked(queryRow(index.row()), checked);
}

Qt::ItemFlags GridProxy::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QSortFilterProxyModel::flags(index);
    if (index.isValid() && index.column() == m_checkColumn)
        result |= Qt::ItemIsUserCheckable;
    return result & ~Qt::ItemIsEditable;
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        if (m_numbered)
            return section + 1;
        return section == m_mark ? QStringLiteral("▶") : QString();
    }
    QVariant title = QSortFilterProxyModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return title;
    for (int i = 0; i < m_sortKeys.size(); ++i) {
        if (m_sortKeys[i].column != section)
            continue;
        // A sort column gets an arrow for its direction and, when more than one key is active, its
        // position: the second of two keys, ascending on "Name", shows "Name ▲2".
        QString text = title.toString() + QLatin1Char(' ')
                       + (m_sortKeys[i].order == Qt::AscendingOrder ? QStringLiteral("▲")
                                                                    : QStringLiteral("▼"));
        if (m_sortKeys.size() > 1)
            text += QString::number(i + 1);
        return text;
    }
    return title;
}

bool GridProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const std::size_t a = std::size_t(left.row()), b = std::size_t(right.row());
    // Prepared keys are used only while setSortKeys runs its own sort, when there is one set per
    // key. Presence is compared first, so empty cells come before values when ascending and after
    // them when descending. A key whose vectors do not cover both rows stops the comparison.
    if (m_extracted.size() == m_sortKeys.size()) {
        for (int i = 0; i < m_sortKeys.size(); ++i) {
            const ExtractedKeys &e = m_extracted[i];
            if (a >= e.keys.size() || b >= e.keys.size())
                break;
            int result = compareValues(bool(e.present[a]), bool(e.present[b]));
            if (result == 0 && e.present[a])
                result = compareValues(e.keys[a], e.keys[b]);
            if (result != 0)
                return m_sortKeys[i].order == Qt::AscendingOrder ? result < 0 : result > 0;
        }
        // Ties fall back to source row order, so equal rows keep their query order.
        return left.row() < right.row();
    }
    for (const SortKey &key : m_sortKeys) {
        const int result = compareCells(key.column, left.row(), right.row());
        if (result != 0)
            return key.order == Qt::AscendingOrder ? result < 0 : result > 0;
    }
    return left.row() < right.row();
}

int GridProxy::compareCells(int column, int leftRow, int rightRow) const
{
    Query *q = query();
    const int field = m_model->fieldColumn(column);
    if (!q || field < 0)
        return 0;
    // On this path the values are fetched from the query on every comparison.
    const QVariant a = q->valueAt(leftRow, field);
    const QVariant b = q->valueAt(rightRow, field);
    if (a.isNull() || b.isNull())
        return compareValues(!a.isNull(), !b.isNull()); // empty cells first
    switch (q->fieldTypeAt(field)) {
    case FieldType::Integer:
    case FieldType::Float:
        return compareValues(a.toDouble(), b.toDouble());
    case FieldType::DateTime:
        return compareValues(a.toDateTime(), b.toDateTime());
    case FieldType::Bool:
        return compareValues(a.toBool(), b.toBool());
    case FieldType::Text:
        break;
    }
    // Computed columns may come back untyped but hold numbers.
    if (isNumeric(a) && isNumeric(b))
        return compareValues(a.toDouble(), b.toDouble());
    return m_collator.compare(a.toString(), b.toString());
}
