#pragma once

#include "ButtonLayout.h"
#include "CategoryStore.h"
#include "FavoriteRecord.h"
#include "ProcessTable.h"
#include "Store.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <future>
#include <optional>
#include <vector>

// The one owner of the favorites of a run: the category list, Fav.Dat's records, new IDs and
// the slot counters. Every window asks it and follows its signals; none changes data through
// another. The files stay the shared truth: before it answers or writes, the store looks at
// them, and what another program changed is read again and announced.
//
// What it keeps in memory (each live ID's record position, the largest ID) makes adding,
// editing and removing one favorite cost the same whatever the size of the file.
class FavoriteStore : public QObject {
    Q_OBJECT
public:
    explicit FavoriteStore(QObject* parent = nullptr);
    ~FavoriteStore() override;

    // At start: finishes a rename cut short, reads the category list and makes an empty Fav.Dat
    // when there is none.
    void load();
    // Begins reading Fav.Dat's IDs on another thread, for the first add, edit or removal.
    void prepare();

    // The category names in page order.
    const QStringList& categories() const { return m_categories; }
    // The page of a record: the first category whose stored bytes its record holds; -1 when none.
    int pageOf(const FavoriteRecord& record) const;

    // Categories. Each announces what it did; a refusal changes nothing and says why.
    CategoryProblem AddCategory(const QString& name);
    CategoryProblem AddCategories(const QStringList& names);
    CategoryProblem RenameCategory(int position, const QString& newName);
    void RemoveCategory(int position);

    // Favorites.
    // [FavID] NewID, counted on; never an ID that a live record of Fav.Dat already has.
    int NextFavoriteID();
    // count consecutive IDs; the first is returned. Throws PinletError when none are left.
    int NextFavoriteIDs(int count);
    // Appends CurrentFavorite as a new last record.
    void AppendFavorite(const FavoriteRecord& CurrentFavorite);
    // The import's batch: the records in one opening of the file.
    void AppendFavorites(const std::vector<FavoriteRecord>& records);
    // The live record with this ID and its 1-based position; count 0 when there is none.
    FoundFavorite FindFavoriteById(qint32 id);
    // Writes CurrentFavorite over the record at 1-based count (a negative ID removes it).
    void OverwriteFavorite(int count, const FavoriteRecord& CurrentFavorite);
    // Marks the favorite with this ID removed, in place; false when there is none.
    bool RemoveFavorite(qint32 id);

    // The next button slot of the category at position, counted on in Config.INI, and the
    // layout the file holds.
    int TakeSlot(int position, ButtonLayout* layout);
    // Every category's slot counter back to 1, in one write, before its buttons are laid out anew.
    void ResetSlotCounters();

    // Looks at both files now: what another program changed is read again and announced.
    void checkFiles();
    // The same for the category list only.
    void checkCategories();

signals:
    void categoryAdded(int position, const QString& name);
    void categoryRenamed(int position, const QString& name);
    void categoryRemoved(int position);
    // count: the record's 1-based position in Fav.Dat.
    void favoriteAdded(int count, const FavoriteRecord& record);
    void favoritesAdded(int firstCount, const std::vector<FavoriteRecord>& records);
    void favoriteChanged(int count, const FavoriteRecord& before, const FavoriteRecord& after);
    void favoriteRemoved(int count, const FavoriteRecord& before);
    // Fav.Dat or the category list was changed by another program and was read again: what
    // anyone holds of them is to be read again.
    void favoritesReloaded();
    void categoriesReloaded();

private:
    // A file as seen from outside: another program's write changes one of these.
    struct Look {
        qint64 size = -1;
        QDateTime modified;
        // Changed by every write, and unlike the modification time never set back.
        QDateTime changed;
        std::optional<FileIdentity> identity;
        bool operator==(const Look&) const = default;
    };
    // Live IDs and their first record, what one read of Fav.Dat gives.
    struct Records {
        Look look;
        // (ID, 1-based position) by ID: half the memory of a hash, and IDs mostly come in order.
        std::vector<std::pair<qint32, int>> positions;
        // Where id is or would go among positions.
        std::vector<std::pair<qint32, int>>::iterator at(qint32 id);
        int positionOf(qint32 id);
        // Notes a live ID at count; false when an earlier record has it already.
        bool place(qint32 id, int count);
        void forget(qint32 id);
        qint64 largestId = -1;
        int count = 0;
        // A damaged file repeats an ID: positions then name only the first of each.
        bool repeats = false;
        // What a write did is known only by reading the file again.
        bool stale = false;
    };
    static Look lookAt(const QString& path);
    static Records readRecords(const QString& path);
    // The same, again while another writer changed the file during the read.
    static Records readSettled(const QString& path);
    // The records as the file is now: the read begun at start, or one now when another program
    // wrote since.
    Records& records();
    void noteWrite(const std::function<void()>& write);
    void noteConfigWritten();
    void forgetPages() { m_pageIndex.clear(); }

    QStringList m_categories;
    std::optional<Records> m_records;
    std::future<Records> m_early;
    Look m_configLook;
    mutable QHash<QByteArray, int> m_pageIndex;
};
