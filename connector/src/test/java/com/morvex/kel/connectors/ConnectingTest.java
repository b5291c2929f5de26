package com.morvex.kel.connectors;

import static org.junit.Assert.*;

import java.util.List;
import java.util.concurrent.*;
import javax.jms.Connection;
import javax.jms.ExceptionListener;
import javax.jms.JMSException;
import org.junit.Test;

/** How connecting fails, with what sentence and how soon; and what a provider may do to a connection. */
public class ConnectingTest extends BrokerFixture {
    @Test
    public void everyFailureIsOneSentence() {
        String[][] rows = {
                // the sentence's core, connectionFactory, destinationName, jndiContextFactory, jndiURL
                {"(parameter jndiContextFactory) must be", "ConnectionFactory", "q", "com.example.No", url()},
                {"parameter connectionFactory is empty", "", "q", CONTEXT_FACTORY, url()},
                {"parameter destinationName is empty", "ConnectionFactory", "", CONTEXT_FACTORY, url()},
                {"(parameter connectionFactory) is not bound", "wrong", "q", CONTEXT_FACTORY, url()},
                {"to a javax.jms.ConnectionFactory", "dynamicQueues/q", "q", CONTEXT_FACTORY, url()},
                {"to a javax.jms.Queue", "ConnectionFactory", "dynamicTopics/t", CONTEXT_FACTORY, url()},
                {"is not reachable", "ConnectionFactory", "q", CONTEXT_FACTORY, "tcp://127.0.0.1:1"},
                {"is not reachable", "ConnectionFactory", "q", CONTEXT_FACTORY, "nonsense://x"},
                {"is not reachable: Connection refused", "ConnectionFactory", "q", CONTEXT_FACTORY,
                        "failover:(tcp://127.0.0.1:1)?maxReconnectAttempts=0"},
                {"must be a name at the provider", "ldap://127.0.0.1:1/x", "q", CONTEXT_FACTORY, url()},
                {"must be a name at the provider", "ConnectionFactory", "RMI://127.0.0.1:1/x", CONTEXT_FACTORY, url()},
                {"tcp://reader:***@127.0.0.1:1?jms.password=***&a=b\"", "ConnectionFactory", "q", CONTEXT_FACTORY,
                        "tcp://reader:secret@127.0.0.1:1?jms.password=secret&a=b"},
                {"subscription needs a topic", "ConnectionFactory", "q", CONTEXT_FACTORY, url(), "durable"},
        };
        for (String[] row : rows) {
            long start = System.nanoTime();
            JmsConnector connector =
                    new JmsConnector(row[1], "QUEUE", row[2], row.length > 5, null, null, null, row[3], row[4], "id", "subscription");
            checkFails(row[0], connector.connectForInput(true));
            assertTrue(row[0] + ": nothing here passes", System.nanoTime() - start < 1_500_000_000L);
        }
        JmsConnector connected = receiver("");
        checkFails("is connected already", connected.connectForInput(true));
        connected.disconnect();
        checkFails("an earlier disconnect", connected.connectForInput(true));
        login("reader", "wrong");
        checkFails("refuses the login of \"reader\"", connector(url(), "").connectForInput(true));
        System.clearProperty("java.naming.security.principal");
        checkFails("refuses a connection without a login", connector(url(), "").connectForInput(true));
        System.setProperty("kel.jms.browseLimit", "0");
        var e = assertThrows(ConnectorException.class, () -> connector(url(), ""));
        assertTrue(e.getMessage().contains("kel.jms.browseLimit is \"0\", but must be an integer from 1 to 2147483647"));
    }

    @Test
    public void aSilentProviderIsGivenUpInTimeAndClosedWhenItComesLate() throws Exception {
        JmsConnector refused = FakeProvider.connector("");
        FakeProvider.failing = "Connection.createSession";
        checkFails("cannot be used for queue", refused.connectForInput(true));
        FakeProvider.waitForCalls(FakeProvider.CLOSE, 1);
        JmsConnector patient = FakeProvider.connector("Connection.start");
        System.setProperty("kel.jms.connectTimeoutMillis", "300");
        long start = System.nanoTime();
        checkFails("did not connect within 300 ms", FakeProvider.connector("Connection.start").connectForInput(true));
        FakeProvider.waitForCalls(FakeProvider.CLOSE, 1);
        FakeProvider.until.countDown();
        FakeProvider.waitForCalls(FakeProvider.CLOSE, 2);
        FakeProvider.until = new CountDownLatch(1);
        later(100_000, patient::disconnect);
        checkFails("Connecting was cancelled", patient.connectForInput(true));
        assertTrue(System.nanoTime() - start < 3_000_000_000L);
        FakeProvider.until.countDown();
        FakeProvider.waitForCalls(FakeProvider.CLOSE, 4);
    }

    @Test
    public void aLossIsNoticedHoweverItIsToldAndTheOldConnectionClosedFirst() throws Exception {
        JmsConnector connector = FakeProvider.connector("");
        assertTrue(connector.connectForInput(true));
        assertEquals("[user, password]", FakeProvider.login);
        ExceptionListener first = FakeProvider.listener;
        first.onException(new JMSException("gone"));
        waitUntil("connected again", () -> logged("is there again"));
        first.onException(new JMSException("told twice"));
        Thread.sleep(200);
        FakeProvider.waitForCalls(FakeProvider.CREATE, 2);
        FakeProvider.failing = "MessageConsumer.receiveNoWait";
        assertEquals("", connector.receiveTextMessage());
        FakeProvider.failing = "Session.commit";
        FakeProvider.waitForCalls(FakeProvider.CREATE, 3);
        assertNull("a message without text", connector.receiveTextMessage());
        assertThrows(CommitFailure.class, connector::commitTransaction);
        FakeProvider.waitForCalls(FakeProvider.CREATE, 4);
        List<String> calls = FakeProvider.CALLS.stream().filter(List.of(FakeProvider.CREATE, FakeProvider.CLOSE)::contains).toList();
        String renewed = ", " + FakeProvider.CLOSE + ", " + FakeProvider.CREATE;
        assertEquals("[" + FakeProvider.CREATE + renewed.repeat(3) + "]", calls.toString());
        assertTrue(connector.disconnect());
    }

    @Test
    public void aProviderThatHoldsUpACallDoesNotHoldUpAStop() throws Exception {
        JmsConnector connector = FakeProvider.connector("MessageConsumer.receiveNoWait");
        assertTrue(connector.connectForInput(true));
        later(0, connector::receiveTextMessage);
        FakeProvider.waitForCalls("MessageConsumer.receiveNoWait", 1);
        long start = System.nanoTime();
        assertFalse(connector.disconnect());
        assertTrue(System.nanoTime() - start < 2_000_000_000L);
        assertTrue(logged("does not return from a call"));
        FakeProvider.waitForCalls(FakeProvider.CLOSE, 1);
        FakeProvider.until.countDown();
    }

    /** Also where the provider then ends the look as if there were no more. */
    @Test
    public void aBrowseFailsWhenItsConnectionEnds() throws Exception {
        for (boolean isLost : new boolean[] {false, true}) {
            JmsConnector connector = FakeProvider.connector("Enumeration.hasMoreElements");
            assertTrue(connector.connectForInput(false));
            var browse = CompletableFuture.supplyAsync(connector::browseTextMessages);
            FakeProvider.waitForCalls("Enumeration.hasMoreElements", 1);
            if (isLost) FakeProvider.listener.onException(new JMSException("gone"));
            else connector.disconnect();
            FakeProvider.waitForCalls("QueueBrowser.close", 1);
            FakeProvider.until.countDown();
            Throwable failure = assertThrows(CompletionException.class, browse::join).getCause();
            assertTrue(failure.getMessage(), failure.getMessage().endsWith("failed: the connection ended meanwhile."));
            connector.disconnect();
        }
    }

    @Test
    public void aStartThatFailsForItsConverterLeavesNoConsumer() throws Exception {
        JmsConnector connector = FakeProvider.connector("");
        assertTrue(connector.connectForInput(true));
        checkFails("no.such.Converter", connector.initInConverter("no.such.Converter", ""));
        FakeProvider.waitForCalls(FakeProvider.CLOSE, 1);
    }
}
