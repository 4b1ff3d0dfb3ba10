/*
 * Plays the part of a shop for one world and answers the game through its listener. Answers are
 * never given inside the request: Later queues an event, and OnUpdate runs it on a later frame. A
 * purchase waits in m_Purchase, is shown by OpenSheet, settled by Decide, then delivered by
 * ReportPurchase or as a failure. Initialize has to succeed before purchases are accepted; calling
 * it again replaces the listener and products, while m_Pending and m_OwnedNonConsumables carry
 * over.
 */
#include "platform/store/simulated_store.h"

#include <algorithm>

#include "platform/device/device_info.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/settings/engine_settings.h"
#include "platform/settings/settings.h"
#include "platform/store/test_purchase_sheet.h"

namespace platform {

namespace {

constexpr const char* kManual = "manual";

}  // namespace

SimulatedStore::SimulatedStore(World& world) : m_World(world) {}

SimulatedStore::~SimulatedStore() = default;

// An empty `listenerAlive` counts as expired, so such a listener would hear nothing.
void SimulatedStore::Initialize(StoreListener& listener, std::weak_ptr<void> listenerAlive,
                                const std::vector<ProductDefinition>& products) {
    // A new initialisation replaces the old one: its answer and any open sheet are dropped.
    const uint64_t generation = ++m_Generation;
    m_Initialized = false;
    m_Listener = &listener;
    m_ListenerAlive = std::move(listenerAlive);
    m_Products.clear();
    for (const ProductDefinition& definition : products) {
        Product product;
        product.definition = definition;
        product.localizedPriceString =
            definition.testPrice.empty() ? "Test price" : definition.testPrice;
        m_Products.push_back(std::move(product));
    }
    if (TestPurchaseSheet* sheet = m_Sheet.Get()) sheet->Close();
    m_Purchase.reset();

    Later(SettingSeconds(engine_settings::kStoreLatency), [this, generation] {
        // After two quick calls the first callback holds generation 1 while m_Generation is 2, so
        // only the second one answers.
        if (generation != m_Generation) return;
        // Read when the answer is due, so a change made during the latency still counts.
        const std::string init = Setting(engine_settings::kStoreInit);
        if (init != "ok" && init != "fail") {
            Log::Warning("SimulatedStore: store.sim.init \"" + init + "\" is not ok or fail; ok");
        }
        // Both failure paths leave m_Initialized false, so later purchases are refused as
        // ProductUnavailable.
        if (init == "fail") {
            Tell([](StoreListener& l) {
                l.OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
            });
            return;
        }
        if (m_Products.empty()) {
            Tell([](StoreListener& l) {
                l.OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
            });
            return;
        }
        // Set before the listener is told, so that a purchase started inside OnInitialized is
        // accepted.
        m_Initialized = true;
        // Both handles share m_Token's count but point at this store, so dropping the last one
        // never deletes the store, which the world owns.
        const std::shared_ptr<StoreController> controller(m_Token, this);
        const std::shared_ptr<ExtensionProvider> extensions(m_Token, this);
        Tell([&](StoreListener& l) { l.OnInitialized(controller, extensions); });
        // Purchases the game left pending come again once the store is back.
        for (const std::string& id : m_Pending) {
            // A pending id that the new product list lacks is passed over by ReportPurchase and
            // stays in m_Pending for another initialisation.
            Later(0, [this, id] { ReportPurchase(id); });
        }
    });
}

// The pointer goes into m_Products and is valid only until the next Initialize clears that list;
// copy the product to keep it longer.
const Product* SimulatedStore::WithID(std::string_view id) const {
    for (const Product& product : m_Products) {
        if (product.definition.id == id) return &product;
    }
    return nullptr;
}

void SimulatedStore::InitiatePurchase(const Product& product) {
    const Product* known = m_Initialized ? WithID(product.definition.id) : nullptr;
    std::optional<PurchaseFailureReason> refused;
    if (!known || !known->availableToPurchase) {
        refused = PurchaseFailureReason::ProductUnavailable;
    } else if (m_Purchase) {
        refused = PurchaseFailureReason::ExistingPurchasePending;
    }
    if (refused) {
        // The product is captured by value because the caller's reference may be gone by the time
        // the event runs.
        Later(0, [this, product, reason = *refused] {
            Tell([&](StoreListener& l) { l.OnPurchaseFailed(product, reason); });
        });
        return;
    }
    OpenPurchase purchase;
    purchase.productId = product.definition.id;
    purchase.startFrame = m_World.Time().FrameCount();
    // Fixed for this purchase here; changing the setting while the sheet is open affects only the
    // next one.
    purchase.outcome = Setting(engine_settings::kStoreOutcome);
    if (purchase.outcome != kManual && purchase.outcome != "approve" &&
        purchase.outcome != "cancel" && purchase.outcome != "fail") {
        Log::Warning("SimulatedStore: store.sim.outcome \"" + purchase.outcome +
                     "\" is not manual, approve, cancel or fail; manual");
        purchase.outcome = kManual;
    }
    m_Purchase = std::move(purchase);
}

// Call this after ProcessPurchase has returned: ReportPurchase adds the id when the result is
// Pending, which would undo an earlier confirmation.
void SimulatedStore::ConfirmPendingPurchase(const Product& product) {
    std::erase(m_Pending, product.definition.id);
}

void SimulatedStore::RestoreTransactions(std::function<void(bool)> callback) {
    // The callback is not called at all here, not even with false.
    if (!OnApplePlatform()) return;
    if (!m_Initialized) {
        Later(0, [callback] {
            if (callback) callback(false);
        });
        return;
    }
    for (const std::string& id : m_OwnedNonConsumables) {
        Later(0, [this, id] { ReportPurchase(id); });
    }
    // Queued last with the same delay, and events run in queue order, so the listener hears of the
    // restored products before the callback.
    Later(0, [callback] {
        if (callback) callback(true);
    });
}

void SimulatedStore::OnUpdate() {
    const double now = m_World.Time().Time();
    if (m_Purchase) {
        // A purchase started on frame 100 gets its sheet on frame 101 at the earliest, and not
        // while an earlier sheet is still alive.
        if (!m_Purchase->decideAt && m_World.Time().FrameCount() > m_Purchase->startFrame &&
            !m_Sheet.Get()) {
            OpenSheet();
        } else if (m_Purchase->decideAt && !m_Sheet.Get()) {
            Decide("cancel");  // the sheet went away without an answer
        }
    }
    // With a delay of 1.0 and a sheet opened at 20.0, this is reached at 21.0; with a delay of 0,
    // in the same update that opened the sheet.
    if (m_Purchase && m_Purchase->outcome != kManual && m_Purchase->decideAt &&
        now + GameTime::Epsilon >= *m_Purchase->decideAt) {
        Decide(m_Purchase->outcome);
    }

    const uint64_t frame = m_World.Time().FrameCount();
    std::vector<Event> ready;
    for (auto it = m_Events.begin(); it != m_Events.end();) {
        if (frame > it->afterFrame && now + GameTime::Epsilon >= it->due) {
            ready.push_back(std::move(*it));
            it = m_Events.erase(it);
        } else {
            ++it;
        }
    }
    // Run from a separate list because an event may call Later, which changes m_Events. What it
    // adds waits for a later frame.
    for (Event& event : ready) event.run();
}

void SimulatedStore::OpenSheet() {
    const Product* product = WithID(m_Purchase->productId);
    const std::string price = product ? product->localizedPriceString : "Test price";
    TestPurchaseSheet& sheet =
        TestPurchaseSheet::Open(m_World, m_Purchase->productId, price,
                                [this](bool buy) { Decide(buy ? "approve" : "cancel"); });
    m_Sheet = &sheet;
    // decideAt also marks the sheet as shown; a manual purchase never reaches it.
    m_Purchase->decideAt = m_World.Time().Time() + SettingSeconds(engine_settings::kStoreDelay);
}

void SimulatedStore::Decide(const std::string& outcome) {
    // The purchase may already be settled or dropped by a new Initialize, so a late answer does
    // nothing.
    if (!m_Purchase) return;
    const std::string id = m_Purchase->productId;
    m_Purchase.reset();
    if (TestPurchaseSheet* sheet = m_Sheet.Get()) sheet->Close();
    m_Sheet = Ref<TestPurchaseSheet>();
    if (outcome == "approve") {
        Later(0, [this, id] { ReportPurchase(id); });
        return;
    }
    const Product* known = WithID(id);
    Product product = known ? *known : Product{};
    if (!known) product.definition.id = id;
    const PurchaseFailureReason reason = outcome == "fail" ? PurchaseFailureReason::PaymentDeclined
                                                           : PurchaseFailureReason::UserCancelled;
    Later(0, [this, product, reason] {
        Tell([&](StoreListener& l) { l.OnPurchaseFailed(product, reason); });
    });
}

void SimulatedStore::ReportPurchase(const std::string& productId) {
    const Product* known = WithID(productId);
    if (!known) return;  // the store was initialised again without it
    // Copied because the listener may initialise the store again inside ProcessPurchase, which
    // clears m_Products.
    const Product product = *known;
    // Recorded before the listener is checked, so the product counts as owned even when nobody is
    // there to hear of it.
    if (product.definition.type == ProductType::NonConsumable) {
        m_OwnedNonConsumables.insert(productId);
    }
    if (!m_Listener || m_ListenerAlive.expired()) {
        // With no live listener the purchase is kept, once per id, for the next successful
        // initialisation.
        if (std::find(m_Pending.begin(), m_Pending.end(), productId) == m_Pending.end()) {
            m_Pending.push_back(productId);
        }
        return;
    }
    const PurchaseProcessingResult result = m_Listener->ProcessPurchase(product);
    // Erasing first keeps one entry per id: with "a" and "b" pending, reporting "a" as Pending
    // again leaves "b", "a".
    std::erase(m_Pending, productId);
    if (result == PurchaseProcessingResult::Pending) m_Pending.push_back(productId);
}

// Even a delay of 0 means the next frame at the earliest, since OnUpdate requires a frame number
// above the one stored here.
void SimulatedStore::Later(double delay, std::function<void()> run) {
    m_Events.push_back(
        {m_World.Time().FrameCount(), m_World.Time().Time() + delay, std::move(run)});
}

// A call for an expired listener is dropped and not repeated, unlike purchases, which
// ReportPurchase keeps.
void SimulatedStore::Tell(const std::function<void(StoreListener&)>& call) {
    if (m_Listener && !m_ListenerAlive.expired()) call(*m_Listener);
}

std::string SimulatedStore::Setting(const SettingKey<const char*>& key) const {
    return m_World.GetSettings().Get(key);
}

double SimulatedStore::SettingSeconds(const SettingKey<double>& key) const {
    // A negative setting counts as 0, so -2 means no wait beyond the next frame for an
    // initialisation.
    return std::max(0.0, m_World.GetSettings().Get(key));
}

bool SimulatedStore::OnApplePlatform() const {
    const DeviceInfo* device = m_World.Services().device;
    // Without device information the platform counts as not Apple, so RestoreTransactions does
    // nothing.
    if (!device) return false;
    const std::string name = device->PlatformName();
    return name == "iOS" || name == "Mac OS X" || name == "macOS";
}

}  // namespace platform
