#include "FavoriteStore.h"

#include "FileText.h"
#include "PinletError.h"
#include "RecordFile.h"
#include "Settings.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <exception>

FavoriteStore::FavoriteStore(QObject* parent) : QObject(parent) {}

FavoriteStore::~FavoriteStore() {
    // A read still running at the end of a run is waited for: it reads this object's file name only.
    if (m_early.valid())
        m_early.wait();
}

FavoriteStore::Look FavoriteStore::lookAt(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    return {file.size(), file.lastModified(), file.metadataChangeTime(), fileIdentity(path)};
}

FavoriteStore::Records FavoriteStore::readRecords(const QString& path) {
    Records r;
    const Look before = lookAt(path);
    if (before.size < 0)
        return r;
    r.positions.reserve(size_t(before.size / FavoriteRecord::Size));
    ReadFavoriteBlocks(path, [&](const char* records, qint64 n) {
        for (qint64 k = 0; k < n; ++k) {
            ++r.count;
            const qint32 id = FavoriteRecordView(records + k * FavoriteRecord::Size).id();
            if (id < 0)
                continue;
            r.largestId = std::max<qint64>(r.largestId, id);
            r.positions.emplace_back(id, r.count);
        }
    });
    // In file order within an ID: the first record of a repeated ID is the one kept.
    std::stable_sort(r.positions.begin(), r.positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto repeated = std::unique(r.positions.begin(), r.positions.end(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
    r.repeats = repeated != r.positions.end();
    r.positions.erase(repeated, r.positions.end());
    r.positions.shrink_to_fit();
    // Written meanwhile: the look says so, and the next use reads the file again.
    r.look = lookAt(path) == before ? before : Look{};
    return r;
}

void FavoriteStore::load() {
    // A rename that cannot be finished now is said, after the categories are read all the same.
    std::exception_ptr renameFailed;
    try {
        FinishInterruptedRename();
    } catch (...) {
        renameFailed = std::current_exception();
    }
    ReadCategories(m_categories);
    forgetPages();
    m_configLook = lookAt(ConfigPath());
    m_records.reset();
    CreateFavDataWhenMissing();
    if (renameFailed)
        std::rethrow_exception(renameFailed);
}

void FavoriteStore::prepare() {
    if (m_records || m_early.valid())
        return;
    m_early = std::async(std::launch::async, &FavoriteStore::readRecords, FavDataPath());
}

std::vector<std::pair<qint32, int>>::iterator FavoriteStore::Records::at(qint32 id) {
    return std::lower_bound(positions.begin(), positions.end(), id,
                            [](const auto& p, qint32 v) { return p.first < v; });
}

int FavoriteStore::Records::positionOf(qint32 id) {
    const auto it = at(id);
    return it != positions.end() && it->first == id ? it->second : 0;
}

bool FavoriteStore::Records::place(qint32 id, int count) {
    const auto it = at(id);
    if (it != positions.end() && it->first == id) {
        if (it->second != count)
            repeats = true;
        return false;
    }
    positions.insert(it, {id, count});
    return true;
}

void FavoriteStore::Records::forget(qint32 id) {
    if (const auto it = at(id); it != positions.end() && it->first == id)
        positions.erase(it);
}

FavoriteStore::Records FavoriteStore::readSettled(const QString& path) {
    // A writer that keeps on writing gets a few tries; what is read then is said stale by its look.
    Records r = readRecords(path);
    for (int tries = 0; tries < 3 && r.look.size < 0 && QFileInfo::exists(path); ++tries)
        r = readRecords(path);
    return r;
}

FavoriteStore::Records& FavoriteStore::records() {
    const QString path = FavDataPath();
    if (!m_records) {
        if (m_early.valid()) {
            m_records = m_early.get();
            if (m_records->look == lookAt(path))
                return *m_records;
        }
        m_records = readSettled(path);
        return *m_records;
    }
    if (m_records->look != lookAt(path)) {
        m_records = readSettled(path);
        emit favoritesReloaded();
    }
    return *m_records;
}

void FavoriteStore::noteWrite(const std::function<void()>& write) {
    // Positions read while another program wrote are not taken as they are after this write.
    if (records().look.size < 0)
        m_records->stale = true;
    // A write that fails part way leaves the file as the next look finds it: read again then.
    auto forget = qScopeGuard([this] { m_records.reset(); });
    write();
    forget.dismiss();
    if (std::exchange(m_records->stale, false))
        m_records.reset();
    else
        m_records->look = lookAt(FavDataPath());
}

void FavoriteStore::checkCategories() {
    const Look now = lookAt(ConfigPath());
    if (now == m_configLook)
        return;
    m_configLook = now;
    QStringList list;
    ReadCategories(list);
    if (list == m_categories)
        return;
    m_categories = list;
    forgetPages();
    emit categoriesReloaded();
}

void FavoriteStore::noteConfigWritten() { m_configLook = lookAt(ConfigPath()); }

void FavoriteStore::checkFiles() {
    checkCategories();
    records();
}

int FavoriteStore::pageOf(const FavoriteRecord& record) const {
    if (m_pageIndex.isEmpty())
        for (int i = m_categories.size() - 1; i >= 0; --i)
            m_pageIndex.insert(filetext::encode(m_categories[i]), i);
    return m_pageIndex.value(record.bytes(FavoriteRecord::Field::Category), -1);
}

// ---- Categories

CategoryProblem FavoriteStore::AddCategory(const QString& name) {
    checkCategories();
    const CategoryProblem problem = ::AddCategory(name, m_categories);
    noteConfigWritten();
    if (problem.ok()) {
        forgetPages();
        emit categoryAdded(int(m_categories.size()) - 1, m_categories.last());
    }
    return problem;
}

CategoryProblem FavoriteStore::AddCategories(const QStringList& names) {
    checkCategories();
    const qsizetype first = m_categories.size();
    const CategoryProblem problem = ::AddCategories(names, m_categories);
    noteConfigWritten();
    if (problem.ok()) {
        forgetPages();
        for (qsizetype i = first; i < m_categories.size(); ++i)
            emit categoryAdded(int(i), m_categories.at(i));
    }
    return problem;
}

CategoryProblem FavoriteStore::RenameCategory(int position, const QString& newName) {
    checkCategories();
    if (position < 0 || position >= m_categories.size())
        return {};
    const QString oldName = m_categories.at(position);
    CategoryProblem problem;
    noteWrite([&] { problem = ::RenameCategory(oldName, newName, m_categories); });
    noteConfigWritten();
    if (problem.ok()) {
        forgetPages();
        emit categoryRenamed(position, m_categories.at(position));
    }
    return problem;
}

void FavoriteStore::RemoveCategory(int position) {
    checkCategories();
    if (position < 0 || position >= m_categories.size())
        return;
    forgetPages();
    // Every window follows even when the settings file cannot be written.
    const auto tell = qScopeGuard([this, position] {
        noteConfigWritten();
        emit categoryRemoved(position);
    });
    ::RemoveCategory(position, m_categories);
}

int FavoriteStore::TakeSlot(int position, ButtonLayout* layout) {
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    const QString category = m_categories.value(position);
    const int n = settings::slotCounter(doc, category);
    settings::setSlotCounter(doc, category, n + 1);
    ini.save(doc);
    noteConfigWritten();
    if (layout)
        *layout = settings::layout(doc);
    return n;
}

void FavoriteStore::ResetSlotCounters() {
    WriteCategories(m_categories);
    noteConfigWritten();
}

// ---- Favorites

int FavoriteStore::NextFavoriteID() { return NextFavoriteIDs(1); }

int FavoriteStore::NextFavoriteIDs(int count) {
    count = std::max(count, 1);
    Records& held = records();
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    // A negative ID marks a removed record: a new favorite never gets one. A counter behind the
    // file (a lost or replaced Config.INI) would hand out an ID that a favorite already has,
    // and one of the two would not show at the next start.
    qint64 v = std::max<qint64>({0, settings::newId(doc), held.largestId + 1});
    if (count == 1 && v > INT32_MAX) {
        // Counted up to the largest ID: the lowest one that no live record has.
        v = 0;
        for (const auto& [id, position] : held.positions) {
            if (id > v)
                break;
            v = qint64(id) + 1;
        }
    }
    const qint64 last = v + count - 1;
    if (last > INT32_MAX)
        throw PinletError(QStringLiteral("No favorite IDs are left for %1 more favorites").arg(count));
    settings::setNewId(doc, last < INT32_MAX ? int(last + 1) : 0);
    ini.save(doc);
    noteConfigWritten();
    return int(v);
}

void FavoriteStore::AppendFavorite(const FavoriteRecord& CurrentFavorite) {
    AppendFavorites({CurrentFavorite});
}

void FavoriteStore::AppendFavorites(const std::vector<FavoriteRecord>& records) {
    if (records.empty())
        return;
    int first = 0;
    noteWrite([&] {
        Records& r = *m_records;
        // A part-record at the end is written over, as the file has always been appended to.
        const qint64 size = r.look.size >= 0 ? r.look.size : QFileInfo(FavDataPath()).size();
        first = int(size / FavoriteRecord::Size) + 1;
        ::AppendFavorites(records);
        r.count = first - 1;
        for (const FavoriteRecord& rec : records) {
            ++r.count;
            if (rec.id() < 0)
                continue;
            r.largestId = std::max<qint64>(r.largestId, rec.id());
            r.place(rec.id(), r.count);
        }
    });
    if (records.size() == 1)
        emit favoriteAdded(first, records.front());
    else
        emit favoritesAdded(first, records);
}

FoundFavorite FavoriteStore::FindFavoriteById(qint32 id) {
    Records& r = records();
    const int count = id < 0 ? 0 : r.positionOf(id);
    if (count == 0)
        return {};
    FoundFavorite found{count, {}};
    ReadFavoritesFrom(count, [&](const FavoriteRecord& rec, int) { found.CurrentFavorite = rec; }, 1);
    // The file holds what the look said it holds; anything else is no answer.
    if (found.CurrentFavorite.id() != id)
        return {};
    return found;
}

void FavoriteStore::OverwriteFavorite(int count, const FavoriteRecord& CurrentFavorite) {
    FavoriteRecord before;
    noteWrite([&] {
        ReadFavoritesFrom(count, [&](const FavoriteRecord& rec, int) { before = rec; }, 1);
        ::OverwriteFavorite(count, CurrentFavorite);
        Records& r = *m_records;
        r.count = std::max(r.count, count);
        const qint32 was = before.id();
        const qint32 now = CurrentFavorite.id();
        if (was >= 0 && was != now && r.positionOf(was) == count) {
            r.forget(was);
            // Another record of a repeated ID is found again by a read of the file.
            if (r.repeats)
                r.stale = true;
        }
        if (now >= 0) {
            r.largestId = std::max<qint64>(r.largestId, now);
            r.place(now, count);
        }
    });
    if (CurrentFavorite.id() < 0 && before.id() >= 0)
        emit favoriteRemoved(count, before);
    else
        emit favoriteChanged(count, before, CurrentFavorite);
}

bool FavoriteStore::RemoveFavorite(qint32 id) {
    FoundFavorite found = FindFavoriteById(id);
    if (found.count == 0)
        return false;
    // Only the ID changes: the record keeps its place and its other bytes.
    found.CurrentFavorite.setId(-1);
    OverwriteFavorite(found.count, found.CurrentFavorite);
    return true;
}
