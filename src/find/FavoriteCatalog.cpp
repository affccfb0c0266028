#include "FavoriteCatalog.h"

#include "FavoriteStore.h"


FavoriteCatalog::FavoriteCatalog(FavoriteStore& store, QObject* parent) : QObject(parent), m_store(store) {
    connect(&store, &FavoriteStore::favoriteAdded, this,
            [this](int count, const FavoriteRecord& record) { take(record, count); });
    connect(&store, &FavoriteStore::favoritesAdded, this,
            [this](int first, const std::vector<FavoriteRecord>& records) {
                for (size_t k = 0; k < records.size(); ++k)
                    take(records[k], first + int(k));
            });
    connect(&store, &FavoriteStore::favoriteChanged, this,
            [this](int count, const FavoriteRecord&, const FavoriteRecord& after) { take(after, count); });
    connect(&store, &FavoriteStore::favoriteRemoved, this, [this](int count, const FavoriteRecord& before) {
        FavoriteRecord gone = before;
        gone.setId(-1);
        take(gone, count);
    });
    // Records renamed in place, or a file changed behind the program's back: read it again.
    const auto readAgain = [this] {
        m_read = false;
        m_readOutdated = true;
        m_whileReading.clear();
        m_pending.clear();
    };
    connect(&store, &FavoriteStore::favoritesReloaded, this, readAgain);
    connect(&store, &FavoriteStore::categoryRenamed, this, readAgain);
}

FavoriteCatalog::~FavoriteCatalog() {
    if (m_reading.valid())
        m_reading.wait();
}

void FavoriteCatalog::take(const FavoriteRecord& record, int count) {
    if (m_reading.valid())
        m_whileReading.push_back({count, record});
    if (m_read)
        m_pending.push_back({count, record});
}

void FavoriteCatalog::applyChanges() {
    for (const Change& c : m_pending) {
        // New favorites at the end keep the link table, which then only grows.
        if (c.record.id() >= 0 && (m_index.size() == 0 || c.count > m_index.recordNo(m_index.size() - 1)))
            m_index.add(c.record, c.count);
        else
            m_index.change(c.record, c.count);
    }
    m_pending.clear();
}

void FavoriteCatalog::adoptRead() {
    std::optional<FavoriteIndex> read = m_reading.get();
    const std::vector<Change> changes = std::move(m_whileReading);
    m_whileReading.clear();
    if (std::exchange(m_readOutdated, false) || !read)
        return;
    m_index = std::move(*read);
    m_read = true;
    // Another index: its version counts apart from the one the links were made of.
    m_linksVersion.reset();
    // The read may or may not have seen them: a change says what the record is now either way.
    for (const Change& c : changes)
        m_index.change(c.record, c.count);
}

void FavoriteCatalog::refresh() {
    m_store.checkFiles();
    if (!m_read && m_reading.valid())
        adoptRead();
    if (!m_read) {
        m_index.read(FavDataPath(), m_store.categories());
        m_read = true;
    }
    applyChanges();
    if (m_index.pageCaptions() != m_store.categories())
        m_index.setCategories(m_store.categories());
}

bool FavoriteCatalog::refreshSoon() {
    m_store.checkFiles();
    if (!m_read && m_reading.valid() &&
        m_reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        adoptRead();
    if (m_read) {
        refresh();
        return true;
    }
    if (!m_reading.valid()) {
        m_readOutdated = false;
        // The catalog waits for this thread before it ends, so it is there for the call.
        m_reading = std::async(std::launch::async, [this, path = FavDataPath(), categories = m_store.categories()] {
            std::optional<FavoriteIndex> index(std::in_place);
            // A file that cannot be read is reported by the next refresh, which reads it again.
            try {
                index->read(path, categories);
            } catch (...) {
                index.reset();
            }
            // The index is taken in there: the future holds it a moment after this returns.
            QMetaObject::invokeMethod(this, [this] {
                if (m_reading.valid())
                    adoptRead();
                emit ready();
            }, Qt::QueuedConnection);
            return index;
        });
    }
    return false;
}

const SavedLinks& FavoriteCatalog::links() {
    if (m_linksVersion == m_index.version())
        return m_links;
    // Favorites added at the end join the table; anything else makes it anew.
    if (m_linksVersion && m_linksGeneration == m_index.generation())
        m_links.extend(m_index);
    else
        m_links = SavedLinks(m_index);
    m_linksVersion = m_index.version();
    m_linksGeneration = m_index.generation();
    return m_links;
}
