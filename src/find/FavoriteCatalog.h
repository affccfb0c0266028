#pragma once

#include "FavoriteIndex.h"
#include "FavoriteRecord.h"
#include "SavedLinks.h"

#include <QObject>
#include <QStringList>
#include <future>
#include <optional>
#include <vector>

class FavoriteStore;

// The favorites as the windows of a run look them up (the find box, the editors, the link
// check): one index, read from Fav.Dat once and then kept up with the store's announcements,
// and the table of their links, made again only when the index changed.
class FavoriteCatalog : public QObject {
    Q_OBJECT
public:
    explicit FavoriteCatalog(FavoriteStore& store, QObject* parent = nullptr);
    ~FavoriteCatalog() override;

    // Brings the index up to the store (which looks at the files first): the file is read when
    // nothing was read yet or another program changed it. Throws PinletError when it cannot be
    // read, leaving the index empty.
    void refresh();
    // The same without waiting for a read: true when the index is up to date now; otherwise the
    // read runs on another thread, and ready() follows when it is done.
    bool refreshSoon();
    const FavoriteIndex& index() const { return m_index; }
    // The links of the favorites on pages, as the index holds them now.
    const SavedLinks& links();

signals:
    void ready();

private:
    // What the store announced while a read ran on another thread: applied to what it read.
    struct Change {
        int count;
        FavoriteRecord record;
    };
    void take(const FavoriteRecord& record, int count);
    void adoptRead();
    void applyChanges();

    FavoriteStore& m_store;
    FavoriteIndex m_index;
    bool m_read = false;
    std::future<std::optional<FavoriteIndex>> m_reading;
    std::vector<Change> m_whileReading;
    // Announced changes not yet in the index: taken in by the next look-up, so that a change
    // costs the window that makes it nothing that grows with the number of favorites.
    std::vector<Change> m_pending;
    bool m_readOutdated = false;
    SavedLinks m_links;
    std::optional<quint64> m_linksVersion;
    quint64 m_linksGeneration = 0;
};
